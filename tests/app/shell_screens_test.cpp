// Every screen of the signed-in client, and the sign-in screen, as a screen
// reader finds it and as it is laid out at the main window's smallest size
// and at a laptop's: the shell's six tabs, the notifications panel and a
// visit with each of its tabs, against the local service's demo data.
#include "signed_in_shell.h"

#include "features/clinical/presentation/widgets/clinical_stages_view.h"

#include "support/accessibility_faults.h"
#include "support/layout_check.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace orv {
namespace {

const QLocale kEnglish(QLocale::English);
const QLocale kArabic(QLocale::Arabic);

class ShellScreensTest : public test::SignedInShell {
protected:
    // The window and whatever it opened over itself (a search dropdown, a
    // dialog), read by `faultsOf`.
    QStringList faultsOnScreen(const std::function<QStringList(const QWidget&)>& faultsOf) const
    {
        QStringList faults = faultsOf(*window);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get() && top->isVisible() && top->parentWidget()
                && top->parentWidget()->window() == window.get())
                faults += faultsOf(*top);
        return faults;
    }

    // Every screen in the look, each fault named by its screen.
    QStringList sweep(const QLocale& in, bool dark, QSize size,
                      const std::function<QStringList(const QWidget&)>& faultsOf)
    {
        QStringList found;
        openClient(in, dark, size);
        showEverything();
        const auto read = [&](const QString& screen) {
            test::settleLayouts();
            for (const QString& fault : faultsOnScreen(faultsOf))
                found << screen + QStringLiteral(": ") + fault;
        };
        eachScreen([&](const QString& screen) {
            read(screen);
            // The clinical tab shows one stage at a time on a small window.
            auto* stages = window->findChild<ClinicalStagesView*>();
            if (!stages || !stages->isVisible() || stages->arrangement() != ClinicalStagesView::Arrangement::steps)
                return;
            const int count = int(stages->drafts().stages().size());
            for (int i = 1; i < count; ++i) {
                stages->goTo(i);
                settle();
                read(screen + QStringLiteral(", stage %1").arg(i));
            }
            stages->goTo(0);
            settle();
        });
        closeClient();
        return found;
    }

    static QString lookName(const QLocale& in, bool dark, QSize size)
    {
        return QStringLiteral("%1 %2 %3x%4")
            .arg(dark ? u"dark" : u"light", in.language() == QLocale::Arabic ? u"ar" : u"en")
            .arg(size.width())
            .arg(size.height());
    }
};

TEST_F(ShellScreensTest, EveryControlOfEveryScreenHasARoleAndANameInBothLanguages)
{
    for (const QLocale& in : {kEnglish, kArabic}) {
        const QStringList faults = sweep(in, false, QSize(1280, 800), test::accessibilityFaults);
        EXPECT_TRUE(faults.isEmpty()) << in.name().toStdString() << ":\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

TEST_F(ShellScreensTest, TheSignInScreenHasARoleAndANameForEveryControlInBothLanguages)
{
    serviceLocator().get<AuthStatusNotifier>()->setUnauthenticated();
    for (const QLocale& in : {kEnglish, kArabic}) {
        openClient(in);
        const QStringList faults = faultsOnScreen(test::accessibilityFaults);
        EXPECT_TRUE(faults.isEmpty()) << "sign-in, " << in.name().toStdString() << ":\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
        closeClient();
    }
}

// Faults not mended yet, one a line as "<size> <screen>: <widget>", in
// shell_layout.allow: a list that may only shrink.
QStringList allowedLayoutFaults()
{
    QFile file(QStringLiteral(ORV_SHELL_LAYOUT_ALLOW));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(u'#'))
            out << line.trimmed();
    return out;
}

TEST_F(ShellScreensTest, EveryScreenFitsInTheFourLooksAtTheSmallestWindowAndAtALaptops)
{
    const QStringList allowed = allowedLayoutFaults();
    QSet<QString> used;
    for (const QSize size : {QSize(960, 640), QSize(1280, 800)})
        for (const bool dark : {false, true})
            for (const QLocale& in : {kEnglish, kArabic}) {
                QStringList faults;
                const QString at = QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height());
                for (const QString& fault : sweep(in, dark, size, test::layoutFaults)) {
                    const auto listed = std::find_if(allowed.begin(), allowed.end(), [&](const QString& entry) {
                        return QString(at + fault).startsWith(entry);
                    });
                    if (listed == allowed.end())
                        faults << fault;
                    else
                        used << *listed;
                }
                EXPECT_TRUE(faults.isEmpty()) << lookName(in, dark, size).toStdString() << ":\n  "
                                              << faults.join(QStringLiteral("\n  ")).toStdString();
            }
    for (const QString& entry : allowed)
        EXPECT_TRUE(used.contains(entry)) << "fits now, take it off shell_layout.allow: " << entry.toStdString();
}

} // namespace
} // namespace orv
