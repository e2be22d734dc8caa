#pragma once
#include <QList>
#include <QUrl>

namespace orv {

// Opens an address in its default handler (browser, messaging app, dialler,
// a file's application). Which schemes may be opened is the caller's rule.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when the address is invalid or nothing handled it.
    virtual bool open(const QUrl& url) = 0;
};

class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl& url) override;
};

// Test double: records what was opened and answers `handled`.
class RecordingUrlLauncher final : public UrlLauncher {
public:
    bool handled = true;
    QList<QUrl> opened;
    bool open(const QUrl& url) override
    {
        opened.push_back(url);
        return handled;
    }
};

} // namespace orv
