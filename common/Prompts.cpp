#include "common/Prompts.h"

namespace {

class NoProgress final : public Progress
{
public:
    bool advance(qint64) override { return true; }
};

} // namespace

std::unique_ptr<Progress> Prompts::startProgress(const QString&, qint64)
{
    return std::make_unique<NoProgress>();
}
