#pragma once
// Which definitions a formula's restructure has just handed the engine. A
// definition whose expression changed files what that expression holds, then
// itself; a restructure works from the inside out, so the definitions inside
// have filed themselves a moment before and are left as they are. Filing them
// again at every level above would cost depth² filings, each one asking the
// definition's users to calculate again.

#include <cstdint>
#include <limits>

namespace tq {

class DefinitionFilings {
public:
    // A definition's restructure filed it: the stamp it keeps.
    std::uint64_t Stamp() { return ++count_; }
    std::uint64_t Count() const { return count_; }
    // Inside a Skipping scope, whether the filing stamped so came after the
    // scope's start.
    bool IsFresh(std::uint64_t stamp) const { return stamp > since_; }

    // Around the filing of a definition that began its restructure when the
    // count stood at `since`.
    class Skipping {
    public:
        Skipping(DefinitionFilings* filings, std::uint64_t since)
            : filings_(filings), previous_(filings ? filings->since_ : 0) {
            if (filings_)
                filings_->since_ = since;
        }
        ~Skipping() {
            if (filings_)
                filings_->since_ = previous_;
        }
        Skipping(const Skipping&) = delete;
        Skipping& operator=(const Skipping&) = delete;

    private:
        DefinitionFilings* filings_;
        std::uint64_t previous_;
    };

private:
    std::uint64_t count_ = 0;
    // Outside any scope no stamp is fresh.
    std::uint64_t since_ = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace tq
