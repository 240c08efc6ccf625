/*
 * Declares the COM item of one CD track. It holds its position and the disc record it shares with
 * the drive's playlist. It also keeps a weak link to the drives, so a rename can reach the
 * playlist without keeping the drives alive.
 */
#pragma once
// One track of the disc in a CD drive, as an item of that drive's CD playlist.

#include "mediaengine/core/ComHelpers.h"
#include "mediaengine/core/EngineContext.h"
#include "mediaengine/core/EngineItem.h"
#include "mediaengine/core/NoDispatch.h"
#include "mediaengine/model/cd/CdDisc.h"
#include "platform/wmp/Wmp.h"

#include <memory>

class CCdDrives;

class CCdMedia : public IWMPMedia, public IEngineItem {
public:
    CCdMedia(std::weak_ptr<CCdDrives> drives, EngineContext context, std::shared_ptr<CCdDisc> disc,
             int position);

    HRESULT QueryInterface(const IID& riid, void** object) override;
    OLLIVANE_COUNTED
    OLLIVANE_NO_DISPATCH

    HRESULT get_isIdentical(IWMPMedia* other, VARIANT_BOOL* identical) override;
    HRESULT get_sourceURL(BSTR* url) override;
    HRESULT get_name(BSTR* name) override;
    HRESULT put_name(BSTR name) override;
    HRESULT get_duration(double* seconds) override;
    HRESULT get_durationString(BSTR* text) override;
    HRESULT getItemInfo(BSTR attribute, BSTR* value) override;
    HRESULT setItemInfo(BSTR attribute, BSTR value) override;

    QString IdentityKey() const override;
    // A CD track reports no library id: always 0.
    qint64 LibraryId() const override { return 0; }

    int Position() const { return m_position; }

private:
    bool Fails(const char* call) const;
    bool FailsPrecisely(const char* call) const;
    void NotifyRenamed() const;

    // Weak, so an item that outlives the drive service stops firing rename events instead of
    // keeping the service alive.
    std::weak_ptr<CCdDrives> m_drives;
    EngineContext m_context;
    std::shared_ptr<CCdDisc> m_disc;
    // Zero-based track index into the disc record.
    int m_position;
};
