/*
 * Defines the logging category under which the platform layer's messages are filed.
 */
#include "platform/Logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "ollivane.platform")
