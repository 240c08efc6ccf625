/*
 * Exposes one synchronisation device as an IWMPSyncDevice object that holds only the device id and
 * the shared CDevices. Each call looks the record up again through Record, so answers follow the
 * latest list. A device that has left the list makes calls fail with E_FAIL. The fault settings
 * can make any call fail before the lookup. Partnership and stop requests are passed to CDevices,
 * which saves the change and queues the events.
 */
#include "mediaengine/model/devices/SyncDevice.h"

#include "mediaengine/core/ComHelpers.h"
#include "mediaengine/core/MediaText.h"
#include "mediaengine/model/devices/DeviceList.h"
#include "mediaengine/model/devices/Devices.h"
#include "platform/Platform.h"
#include "platform/com/InterfaceTable.h"
#include "platform/files/Volumes.h"

CSyncDevice::CSyncDevice(std::shared_ptr<CDevices> devices, QString deviceId)
    : m_devices(std::move(devices)), m_deviceId(std::move(deviceId)) {}

HRESULT CSyncDevice::QueryInterface(const IID& riid, void** object) {
    return ComQueryInterface(this, riid, object, ComInterface<IWMPSyncDevice>(), ComInterface<IEngineItem>());
}

// Returns null both for an injected fault and for an unknown id. Callers turn either case into
// E_FAIL.
DeviceRecord* CSyncDevice::Record(const char* call) const {
    if (m_devices->Faults().Fails(EngineObject::Device, call)) {
        return nullptr;
    }
    return m_devices->Find(m_deviceId);
}

HRESULT CSyncDevice::get_friendlyName(BSTR* name) {
    const DeviceRecord* device = Record("get_friendlyName");
    return device ? ReturnText(device->friendlyName, name) : E_FAIL;
}

HRESULT CSyncDevice::get_deviceName(BSTR* name) {
    const DeviceRecord* device = Record("get_deviceName");
    return device ? ReturnText(device->deviceName, name) : E_FAIL;
}

HRESULT CSyncDevice::get_deviceId(BSTR* id) {
    const DeviceRecord* device = Record("get_deviceId");
    return device ? ReturnText(device->deviceId, id) : E_FAIL;
}

HRESULT CSyncDevice::get_partnershipIndex(long* index) {
    if (!index) {
        return E_POINTER;
    }
    // The pointer is checked before Record, so a null argument returns E_POINTER even when a fault
    // is set for this call.
    const DeviceRecord* device = Record("get_partnershipIndex");
    if (!device) {
        return E_FAIL;
    }
    *index = device->partnership;
    return S_OK;
}

HRESULT CSyncDevice::get_connected(VARIANT_BOOL* connected) {
    if (!connected) {
        return E_POINTER;
    }
    const DeviceRecord* device = Record("get_connected");
    if (!device) {
        return E_FAIL;
    }
    *connected = device->connected ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CSyncDevice::get_status(WMPDeviceStatus* status) {
    if (!status) {
        return E_POINTER;
    }
    const DeviceRecord* device = Record("get_status");
    if (!device) {
        return E_FAIL;
    }
    *status = static_cast<WMPDeviceStatus>(device->status);
    return S_OK;
}

HRESULT CSyncDevice::get_syncState(WMPSyncState* state) {
    if (!state) {
        return E_POINTER;
    }
    const DeviceRecord* device = Record("get_syncState");
    if (!device) {
        return E_FAIL;
    }
    *state = static_cast<WMPSyncState>(device->syncState);
    return S_OK;
}

HRESULT CSyncDevice::getItemInfo(BSTR item, BSTR* value) {
    const DeviceRecord* device = Record("getItemInfo");
    if (!device) {
        return E_FAIL;
    }
    const QString name = BstrToQString(item);
    // The serial number is answered even while the device is disconnected. Only the space items
    // below require a connection.
    if (name.compare(QLatin1String("SerialNumber"), Qt::CaseInsensitive) == 0) {
        return ReturnText(device->serial, value);
    }
    const bool free = name.compare(QLatin1String("FreeSpace"), Qt::CaseInsensitive) == 0;
    const bool total = name.compare(QLatin1String("TotalSpace"), Qt::CaseInsensitive) == 0;
    if (!free && !total) {
        return E_INVALIDARG;
    }
    // Names other than the three known items were already rejected with E_INVALIDARG above, before
    // the connection test.
    if (!device->connected) {
        return E_FAIL; // a device that is not there has no space to tell
    }
    qint64 bytes = free ? device->freeSpace : device->totalSpace;
    // A value from the ini file wins. Only a missing one (-1) on a device with a drive is asked of
    // the volume, so a missing freeSpace with drive F gives the free space of F.
    if (bytes < 0 && !device->drive.isNull() && CPlatform::Current().volumes) {
        quint64 freeBytes = 0;
        quint64 totalBytes = 0;
        if (CPlatform::Current().volumes->DiskSpace(device->drive, &freeBytes, &totalBytes) !=
            ERROR_SUCCESS) {
            return E_FAIL;
        }
        bytes = qint64(free ? freeBytes : totalBytes);
    }
    // A device with no stored value and no drive has no figure to give, so the call fails.
    if (bytes < 0) {
        return E_FAIL;
    }
    return ReturnText(QString::number(bytes), value);
}

HRESULT CSyncDevice::createPartnership(VARIANT_BOOL) {
    return Record("createPartnership") ? m_devices->CreatePartnership(m_deviceId) : E_FAIL;
}

HRESULT CSyncDevice::deletePartnership() {
    return Record("deletePartnership") ? m_devices->DeletePartnership(m_deviceId) : E_FAIL;
}

HRESULT CSyncDevice::stop() {
    return Record("stop") ? m_devices->Stop(m_deviceId) : E_FAIL;
}

HRESULT CSyncDevice::isIdentical(IWMPSyncDevice* other, VARIANT_BOOL* identical) {
    // There is no Record lookup here, so the comparison still works after the device has left the
    // list.
    if (m_devices->Faults().FailsPrecisely(EngineObject::Device, "isIdentical")) {
        return E_FAIL;
    }
    return CMediaText::Identical(this, other, identical);
}
