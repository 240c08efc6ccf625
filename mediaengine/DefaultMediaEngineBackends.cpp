/*
 * Supplies the real disc reader and rip job as the engine's two backend functions; CRipJobRun
 * adapts a CRipJob to IRipRun by forwarding each call.
 */
#include "mediaengine/MediaEngineBackends.h"

#include "mediaengine/core/disc/DiscReader.h"
#include "mediaengine/core/rip/RipJob.h"

namespace {

class CRipJobRun final : public IRipRun {
public:
    CRipJobRun(const RipRequest& request, const RipCallbacks& callbacks, const RipFaults& faults)
        : m_job(request, callbacks, faults) {}
    void Start() override { m_job.Start(); }
    void Stop() override { m_job.Stop(); }
    bool Wait(int timeoutMs) override { return m_job.Wait(timeoutMs); }

private:
    CRipJob m_job;
};

} // namespace

MediaEngineBackends DefaultMediaEngineBackends() {
    MediaEngineBackends backends;
    // The reader lives only for this call; when Open fails it has set the error, and info is left
    // untouched.
    backends.readDisc = [](const QString& source, DiscInfo* info, QString* error) {
        const std::unique_ptr<CDiscReader> reader = CDiscReader::Open(source, error);
        if (!reader) {
            return false;
        }
        *info = reader->Info();
        return true;
    };
    backends.makeRip = [](const RipRequest& request, const RipCallbacks& callbacks, const RipFaults& faults) {
        // The run is only built here; nothing rips until the caller calls Start.
        return std::unique_ptr<IRipRun>(new CRipJobRun(request, callbacks, faults));
    };
    return backends;
}
