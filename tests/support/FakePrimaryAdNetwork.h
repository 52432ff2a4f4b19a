#pragma once
// A primary ad network driven by the test: it writes down every call, and the test decides when
// a placement is ready and how a shown ad ends. Reports go straight to the listeners, as a real
// network's do on the main loop.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AdNetworks.h"

namespace hl {

class FakePrimaryAdNetwork : public PrimaryAdNetwork {
public:
    void addListener(PrimaryAdListener* listener) override;
    void removeListener(PrimaryAdListener* listener) override;
    void initialize(std::string_view gameId, bool testMode) override;
    bool isReady(std::string_view placementId) const override;
    void showBanner(std::string_view placementId) override;
    void show() override;
    void show(std::string_view placementId) override;

    // isReady(placement) answers true from now on; with `report`, the listeners hear of it.
    void makeReady(const std::string& placement, bool report = true);
    // The ad on `placement` closes with `result` (isReady turns false for it).
    void finish(const std::string& placement, ShowResult result);
    void error(const std::string& message);
    void started(const std::string& placement);

    // Calls in order: "addListener", "initialize <id> <test mode 0|1>", "isReady <p>",
    // "showBanner <p>", "show", "show <p>", "removeListener".
    mutable std::vector<std::string> calls;
    std::vector<PrimaryAdListener*> listeners;

private:
    std::set<std::string, std::less<>> ready_;
};

}  // namespace hl
