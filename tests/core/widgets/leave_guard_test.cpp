/*
 * Checks that unsaved input holds up each way of leaving a place until the user answers. A place
 * is a modal dialog, a kit dialog, an inline form or a router page: openPlace builds it, leaveBy
 * takes one way out and placeGone tells whether it closed. While a guard's predicate is true, an
 * attempt to leave shows a question instead of closing. Closing and deleting finish in the event
 * loop, so leaveGuardSettle has to run before an effect is checked. The second test closes a
 * window that holds a visit page with a dialog over it.
 */
#include "core/router/app_router.h"
#include "core/theme/motion.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/modal_close.h"
#include "core/widgets/modal_kit/modal_shell.h"
#include "core/widgets/navigator.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/shared_controls.h"
#include "core/widgets/unsaved_work_dialog.h"
#include "core/widgets/visit_draft_registry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orv {
namespace {

// processEvents does not run deferred deletions, so they are sent by hand. Handling one event can
// queue another, such as an answer that closes a dialog which is then deleted, hence several
// rounds.
void leaveGuardSettle()
{
    for (int i = 0; i < 6; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void leaveGuardClick(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

// A place with one text field, guarded while the field holds text, and a
// cross that leaves through the guard.
struct GuardedForm {
    QWidget* root = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* cross = nullptr;
};

// The cross does not call leave itself but passes it to leaveThroughGuard, which decides whether
// it runs. Callers give an empty leave where the test never clicks the cross.
GuardedForm guardedForm(QWidget* parent, std::function<void()> leave)
{
    GuardedForm f;
    f.root = new QWidget(parent);
    auto* column = new QVBoxLayout(f.root);
    f.field = new QLineEdit(f.root);
    f.cross = new QPushButton(QStringLiteral("x"), f.root);
    column->addWidget(f.field);
    column->addWidget(f.cross);
    // The guard's lambda copies this pointer, since f is a local that is gone by the time the
    // guard asks. Spaces alone do not count as typed.
    QLineEdit* field = f.field;
    new LeaveGuard(f.root, [field] { return !field->text().trimmed().isEmpty(); });
    QWidget* root = f.root;
    QObject::connect(f.cross, &QPushButton::clicked, root, [root, leave] { leaveThroughGuard(root, leave); });
    return f;
}

class LeaveGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        guardWindowClose(window.get());
        window->show();
    }
    void TearDown() override
    {
        // The navigator was given raw pointers to the router and the window, so it is cleared
        // before they are destroyed. The router goes before the window that contains its host.
        RootNavigator::set(nullptr, nullptr);
        router.reset();
        window.reset();
        leaveGuardSettle();
        Motion::setEnabled(true);
    }

    // The place of one kind over or inside the window; `gone` tells whether it has closed.
    GuardedForm openPlace(const std::string& kind)
    {
        GuardedForm form;
        if (kind == "dialog") {
            // The builder writes to form by reference, so it has to run before openPlace returns.
            modal = ResponsiveModal::open(window.get(), [&](QWidget* host) -> QWidget* {
                form = guardedForm(host, closingModalOf(host));
                return form.root;
            });
        } else if (kind == "kit") {
            // A kit dialog: the shell draws the barrier, inside guarded content.
            modal = ResponsiveModal::openFilling(window.get(), [&](QWidget* host) -> QWidget* {
                auto* content = new QWidget(host);
                auto* column = new QVBoxLayout(content);
                column->setContentsMargins(0, 0, 0, 0);
                auto* field = new QLineEdit;
                form.field = field;
                auto* shell = new ModalShell(QStringLiteral("Form"), field, false, closingModalOf(host), 420,
                                             std::nullopt, false, content);
                column->addWidget(shell);
                // The guard sits on the content around the shell, so the shell's cross, Escape and
                // barrier all start from inside what it guards.
                new LeaveGuard(content, [field] { return !field->text().isEmpty(); });
                kitShell = shell;
                return content;
            });
        } else if (kind == "page") {
            // A page of the router over the root page; its back button pops it.
            modal = nullptr;
            // One router serves all page rounds of a test: made at the first, reused later and
            // dropped in TearDown.
            if (!router) {
                RouterConfig config;
                config.transitions = false;
                config.hostParent = window.get();
                config.routes.push_back({QStringLiteral("/"), QStringLiteral("home"),
                                         [](const RouteState&, QWidget* parent) { return new QWidget(parent); }});
                config.routes.push_back({QStringLiteral("/form"), QStringLiteral("form"),
                                         [this](const RouteState&, QWidget* parent) {
                    // The route builder must return a plain widget, so it leaves the whole form in
                    // pageForm, which is read right after push. The page is left by its back
                    // button, not by the cross.
                    GuardedForm page = guardedForm(parent, {});
                    pageBack = new AppBackButton({}, true, 18, 40, page.root);
                    page.root->layout()->addWidget(pageBack);
                    pageForm = page;
                    return page.root;
                }});
                router = std::make_unique<AppRouter>(std::move(config));
                router->host()->setGeometry(window->rect());
                router->host()->show();
                RootNavigator::set(router.get(), window.get());
            }
            router->push(QStringLiteral("/form"));
            form = pageForm;
            inlineRoot = nullptr;
        } else {
            modal = nullptr;
            // Leaving an inline form only sets the flag; the widget itself stays until the test
            // deletes it.
            form = guardedForm(window.get(), [&inlineGone = inlineGone_] { inlineGone = true; });
            inlineRoot = form.root;
            inlineGone_ = false;
            form.root->setGeometry(20, 20, 300, 100);
            form.root->show();
        }
        leaveGuardSettle();
        return form;
    }
    // A page is gone when the router is back at its root, an inline form when its flag is set, a
    // dialog when its QPointer has turned null. The last needs the deletion to have run, so settle
    // first.
    bool placeGone(const std::string& kind) const
    {
        if (kind == "page")
            return !router->canPop();
        return kind == "inline" ? inlineGone_ : modal.isNull();
    }

    // In a kit dialog the shell draws the cross and the barrier, so Escape and the click at (3,
    // 3), a corner outside the card, go to the shell; in a plain dialog they go to the modal. A
    // way not named here closes the window.
    void leaveBy(const std::string& kind, const std::string& way, const GuardedForm& form)
    {
        if (way == "back")
            leaveGuardClick(pageBack->button());
        else if (way == "cross")
            leaveGuardClick(kind == "kit" ? static_cast<QWidget*>(kitShell->closeButton()) : form.cross);
        else if (way == "escape")
            QTest::keyClick(kind == "kit" ? static_cast<QWidget*>(kitShell.data()) : modal.data(), Qt::Key_Escape);
        else if (way == "barrier")
            QTest::mouseClick(kind == "kit" ? static_cast<QWidget*>(kitShell.data()) : modal.data(), Qt::LeftButton,
                              {}, QPoint(3, 3));
        else
            window->close();
        leaveGuardSettle();
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<AppRouter> router;
    GuardedForm pageForm;
    QPointer<AppBackButton> pageBack;
    QPointer<ResponsiveModal> modal;
    QPointer<ModalShell> kitShell;
    QPointer<QWidget> inlineRoot;
    bool inlineGone_ = false;
};

// Every kind of place, typed and untouched, each way out, each answer, in
// both languages: only typed work asks, and only "Discard" lets it go.
TEST_F(LeaveGuardTest, TypedWorkAsksBeforeEveryWayOutAndOnlyDiscardLetsItGo)
{
    struct Kind {
        const char* name;
        std::vector<const char*> ways;
    };
    // Twelve pairs of place and way, each run untouched, kept and discarded in two languages, make
    // 72 rounds. The inline form is not tried with Escape or a barrier, since it is no dialog.
    const Kind kinds[] = {
        {"dialog", {"cross", "escape", "barrier", "window"}},
        {"kit", {"cross", "escape", "barrier", "window"}},
        {"inline", {"cross", "window"}},
        {"page", {"back", "window"}},
    };
    const std::pair<QLocale, QString> languages[] = {
        {QLocale(QLocale::English), QStringLiteral("Discard your changes?")},
        {QLocale(QLocale::Arabic, QLocale::Iraq), QStringLiteral("تجاهل التغييرات؟")},
    };
    for (const auto& [locale, title] : languages) {
        for (const Kind& kind : kinds) {
            for (const char* way : kind.ways) {
                // The empty answer stands for a form left untouched, where no question may appear.
                for (const char* answer : {"", "keep", "discard"}) {
                    const bool typed = *answer != 0;
                    SCOPED_TRACE(locale.name().toStdString() + " " + kind.name + " " + way + " " +
                                 (typed ? answer : "untouched"));
                    // Set before the place is opened, so that the question comes up in this
                    // language. The window is shown again because an earlier round may have closed
                    // it.
                    window->setLocale(locale);
                    window->show();
                    GuardedForm form = openPlace(kind.name);
                    ASSERT_TRUE(form.field);
                    if (typed)
                        QTest::keyClicks(form.field, QStringLiteral("70 kg"));
                    leaveBy(kind.name, way, form);
                    auto* question = window->findChild<DestructiveConfirm*>();
                    ASSERT_EQ(question != nullptr, typed);
                    const bool windowWay = std::string(way) == "window";
                    if (question) {
                        EXPECT_FALSE(placeGone(kind.name));
                        EXPECT_TRUE(window->isVisible());
                        ASSERT_TRUE(question->findChild<QLabel*>());
                        QStringList texts;
                        for (auto* l : question->findChildren<QLabel*>())
                            texts << l->text();
                        EXPECT_TRUE(texts.contains(title)) << texts.join(u'|').toStdString();
                        const bool discard = std::string(answer) == "discard";
                        leaveGuardClick(discard ? question->confirmButton() : question->keepButton());
                        leaveGuardSettle();
                        EXPECT_EQ(window->findChild<DestructiveConfirm*>(), nullptr);
                        if (!discard) {
                            EXPECT_FALSE(placeGone(kind.name));
                            EXPECT_EQ(form.field->text(), QStringLiteral("70 kg")) << "what was typed stays";
                        }
                        // A window close is judged by the window alone; the place inside may
                        // outlive it until the clean-up below.
                        if (windowWay)
                            EXPECT_EQ(window->isVisible(), !discard);
                        else
                            EXPECT_EQ(placeGone(kind.name), discard);
                    } else if (windowWay) {
                        EXPECT_FALSE(window->isVisible());
                    } else {
                        EXPECT_TRUE(placeGone(kind.name));
                    }
                    // Clean-up for the next round, since a kept answer or a window close can leave
                    // the place open. Each step does nothing if its place is already gone;
                    // deleting a null pointer has no effect.
                    if (modal)
                        modal->dismiss();
                    if (router && router->canPop())
                        router->pop();
                    delete inlineRoot.data();
                    leaveGuardSettle();
                }
            }
        }
    }
}

// The window asks for a visit page with the end-visit dialog's list of
// drafts; the page's own composers are not asked again, a dialog over the
// window is asked after it, and the window closes only once both let go.
TEST_F(LeaveGuardTest, TheWindowCloseAsksTheVisitPageWithItsDraftsThenTheDialogsOverIt)
{
    auto* page = new QWidget(window.get());
    page->setGeometry(window->rect());
    auto* drafts = new VisitDraftRegistry(page);
    new VisitDraftScope(drafts, page);
    LeaveGuard::forVisitDrafts(page, drafts);
    // Guarded on its own but inside the page, so its text must not raise a second question.
    GuardedForm composer = guardedForm(page, {});
    page->show();
    QTest::keyClicks(composer.field, QStringLiteral("notes"));
    // Lab is marked first, yet the message lists Clinical before it: the list does not follow the
    // order of marking.
    drafts->setDirty(VisitDraftSlot::lab, true);
    drafts->setDirty(VisitDraftSlot::clinical, true);
    GuardedForm sheet;
    modal = ResponsiveModal::open(window.get(), [&](QWidget* host) -> QWidget* {
        sheet = guardedForm(host, closingModalOf(host));
        return sheet.root;
    });
    QTest::keyClicks(sheet.field, QStringLiteral("70"));
    leaveGuardSettle();

    // Three guards hold here, those of the page, the composer and the sheet, and two are returned.
    EXPECT_EQ(LeaveGuard::holdingWithin(window.get()).size(), 2) << "the composer is the page's to answer for";
    window->close();
    leaveGuardSettle();
    ASSERT_TRUE(UnsavedWorkDialog::current());
    EXPECT_EQ(UnsavedWorkDialog::current()->message(),
              QStringLiteral("You have unsaved work in Clinical, Lab. If you leave now it will be lost."));
    // The first close is still waiting; a second one must neither close the window nor answer the
    // question.
    window->close();
    leaveGuardSettle();
    EXPECT_TRUE(window->isVisible()) << "a second close while asking waits for the answer";
    leaveGuardClick(UnsavedWorkDialog::current()->keepButton());
    leaveGuardSettle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->findChild<DestructiveConfirm*>(), nullptr) << "keeping stops at the first question";

    window->close();
    leaveGuardSettle();
    // Leaving the page is only the first of two answers, so the window stays until the sheet has
    // had its own.
    leaveGuardClick(UnsavedWorkDialog::current()->leaveButton());
    leaveGuardSettle();
    EXPECT_TRUE(window->isVisible());
    auto* question = window->findChild<DestructiveConfirm*>();
    ASSERT_TRUE(question) << "then the sheet over the window";
    leaveGuardClick(question->confirmButton());
    leaveGuardSettle();
    EXPECT_FALSE(window->isVisible());

    // Without unsaved work the window closes at once.
    window->show();
    // Both drafts and the composer are cleared and the sheet is dismissed, so that no guard is
    // left holding.
    drafts->setDirty(VisitDraftSlot::lab, false);
    drafts->setDirty(VisitDraftSlot::clinical, false);
    composer.field->clear();
    if (modal)
        modal->dismiss();
    leaveGuardSettle();
    window->close();
    leaveGuardSettle();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace orv
