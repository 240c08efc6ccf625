/*
 * Covers the lifetime of the destination side and the small readers over the player's sync
 * devices. Attach takes the player and its major version from the player context; Detach puts the
 * device, the player and both indexes back to their empty values. Each reader turns a missing sync
 * service, a null device or a failed call into an empty string, zero, -1 or false. Callers can
 * therefore test results without looking at HRESULTs.
 */
#include "destination/DAPAcc.h"

#include "destination/TransferJob.h"
#include "drive/PlayerContext.h"
#include "platform/com/ComBSTR.h"
#include "platform/thread/WorkerThread.h"

CDAPAcc::CDAPAcc() : CBasicDrive(QStringLiteral("DAP Access")) {}

CDAPAcc::~CDAPAcc() {
    // A worker that still runs is asked to stop; one stuck in a write is left to itself with its
    // job, so the program's end never waits for a card.
    RequestStop();
    if (!ReapTransfer())
        AbandonTransfer();
    // Detach runs only after the worker has been reaped or abandoned.
    Detach();
}

bool CDAPAcc::Attach(IDrivePicker* comboBox) {
    // Detach comes first, so a failed or repeated Attach keeps no device, index or player from an
    // earlier binding.
    Detach();
    if (!comboBox)
        return false;
    SetComboBox(comboBox);
    CPlayerContext& context = PlayerContext();
    // On this failure m_player is still null from Detach, so the object reads as unbound.
    if (!m_syncPlaylists.Bind(context.Player(), context.Library()))
        return false;
    m_player = context.Player();
    m_majorVersion = context.MajorVersion();
    // The result depends only on the context's player; the major version is stored even when that
    // player is null.
    return m_player != nullptr;
}

void CDAPAcc::Detach() {
    m_syncServices = nullptr;
    m_device.Reset();
    m_currentIndex = -1;
    m_majorVersion = -1;
    m_player = nullptr;
    m_syncPlaylists.Unbind();
}

bool CDAPAcc::SetCapacityControls(ITextControl* used, ITextControl* free) {
    // Both read-outs are needed. When one is missing, the earlier pair stays in place.
    if (!used || !free)
        return false;
    m_usedText = used;
    m_freeText = free;
    return true;
}

ComPtr<IWMPSyncDevice> CDAPAcc::FetchDevice(long index) const {
    ComPtr<IWMPSyncDevice> device;
    // A negative index never reaches getDevice, and a failed fetch returns null instead of a
    // half-filled pointer.
    if (!m_syncServices || index < 0 || FAILED(m_syncServices->getDevice(index, &device)))
        return nullptr;
    return device;
}

long CDAPAcc::DeviceCount() const {
    long count = 0;
    // A negative count reads as 0, so loops over device indexes run zero times.
    if (!m_syncServices || FAILED(m_syncServices->get_deviceCount(&count)) || count < 0)
        return 0;
    return count;
}

// getter is a pointer to a member function, so one reader serves deviceName, friendlyName and
// deviceId.
QString CDAPAcc::DeviceText(IWMPSyncDevice* device, HRESULT (IWMPSyncDevice::*getter)(BSTR*)) {
    CComBSTR text;
    if (!device || FAILED((device->*getter)(&text)))
        return QString();
    return text.ToQString();
}

QString CDAPAcc::ItemInfo(IWMPSyncDevice* device, const QString& item) {
    CComBSTR value;
    if (!device || FAILED(device->getItemInfo(CComBSTR(item), &value)))
        return QString();
    return value.ToQString();
}

qint64 CDAPAcc::ItemNumber(IWMPSyncDevice* device, const QString& item) {
    bool ok = false;
    // For example, " 1024 " gives 1024, while "abc", "0" or "-5" all give 0.
    const qint64 value = ItemInfo(device, item).trimmed().toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}

bool CDAPAcc::IsConnected(IWMPSyncDevice* device) {
    VARIANT_BOOL connected = VARIANT_FALSE;
    // A device counts as connected only when the call succeeds and the value is not VARIANT_FALSE.
    // This also accepts VARIANT_TRUE, which is -1.
    return device && SUCCEEDED(device->get_connected(&connected)) && connected != VARIANT_FALSE;
}

long CDAPAcc::PartnershipOf(IWMPSyncDevice* device) {
    long index = -1;
    // -1 means "no partnership", the same value used for a device that cannot be read.
    if (!device || FAILED(device->get_partnershipIndex(&index)))
        return -1;
    return index;
}
