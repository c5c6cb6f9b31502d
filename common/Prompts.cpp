/*
 * Gives the two optional members of Prompts their defaults: progress that always lets the work run
 * on, and window prompts that forward each call to the object they came from.
 */
#include "common/Prompts.h"

namespace {

class NoProgress final : public Progress
{
public:
    bool advance(qint64) override { return true; }
};

// Hands every box to the prompts it was made from.
class SamePrompts final : public Prompts
{
public:
    explicit SamePrompts(Prompts& to) : m_to(to) {}
    void error(const QString& text) override { m_to.error(text); }
    void warning(const QString& text) override { m_to.warning(text); }
    void information(const QString& text) override { m_to.information(text); }
    QString askSaveFileName(const FileDialogSpec& request) override { return m_to.askSaveFileName(request); }
    QString askOpenFileName(const FileDialogSpec& request) override { return m_to.askOpenFileName(request); }
    bool askText(const QString& caption, const QString& prompt, QString& text) override
    {
        return m_to.askText(caption, prompt, text);
    }
    int askChoice(const QString& text, const QStringList& answers) override
    {
        return m_to.askChoice(text, answers);
    }
    // Without this override the base default would run and bypass a progress box that m_to
    // provides.
    std::unique_ptr<Progress> startProgress(const QString& text, qint64 total) override
    {
        return m_to.startProgress(text, total);
    }

private:
    // Not owned, so it dangles once the prompts that made this object are gone.
    Prompts& m_to;
};

} // namespace

// The window is ignored. Calling this on a SamePrompts wraps it again, and calls then pass through
// both.
std::unique_ptr<Prompts> Prompts::forWindow(QObject*)
{
    return std::make_unique<SamePrompts>(*this);
}

std::unique_ptr<Progress> Prompts::startProgress(const QString&, qint64)
{
    // An object rather than null, so callers can call advance without a check.
    return std::make_unique<NoProgress>();
}
