/*
 * Compares first, so an unchanged text never reaches SetText.
 */
#include "text/TextControl.h"

bool SetTextIfChanged(ITextControl* control, const QString& text) {
    if (!control || control->GetText() == text)
        return false;
    control->SetText(text);
    return true;
}
