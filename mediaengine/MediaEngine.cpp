/*
 * Builds and registers the factory that creates the player control, filling any backend the
 * configuration leaves empty with the default one.
 */
#include "mediaengine/MediaEngine.h"

#include "mediaengine/MediaEngineTest.h"

#include "mediaengine/core/ComHelpers.h"
#include "mediaengine/model/player/Player.h"
#include "platform/wmp/WmpIds.h"

int MediaEngineLiveObjects() {
    return EngineObjectCount().load();
}

ControlFactory MediaEngineFactory(const MediaEngineConfig& config) {
    // The configuration is captured by value, so every control this factory makes gets the same
    // settings, whatever later happens to the caller's copy.
    return [config](IUnknown** control) -> HRESULT {
        if (!control) {
            return E_POINTER;
        }
        *control = nullptr;
        ComPtr<CPlayer> player = MakeComObject<CPlayer>(config);
        if (const HRESULT hr = player->Initialise(); FAILED(hr)) {
            return hr;
        }
        *control = static_cast<IWMPPlayer*>(player.Detach());
        return S_OK;
    };
}

void RegisterMediaEngine(const MediaEngineConfig& config) {
    MediaEngineConfig complete = config;
    const MediaEngineBackends defaults = DefaultMediaEngineBackends();
    if (!complete.backends.readDisc) {
        complete.backends.readDisc = defaults.readDisc;
    }
    if (!complete.backends.makeRip) {
        complete.backends.makeRip = defaults.makeRip;
    }
    RegisterControlFactory(QString::fromUtf16(kWmpPlayerClsidText), MediaEngineFactory(complete));
}
