/*
 * Checks a page's body that shows one view at a time: a spinner, an error with a retry, the loaded
 * content or a refusal. A switch detaches the old view and leaves its deletion for later, except
 * that loaded content is kept hidden through a load or an error so that its scroll survives. The
 * tests therefore look at three things after a switch: what is visible, who is still the parent,
 * and what is freed once deferred deletes run or the body goes.
 */
#include "core/l10n/app_localizations.h"
#include "core/widgets/page_body.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"
#include "support/layout_check.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

// The window is shown before any test starts, because isVisible() is false for children of a
// hidden window. The window owns the body through its layout, so the raw pointer needs no cleanup.
class PageBodyTest : public ::testing::Test {
protected:
    PageBodyTest()
    {
        auto* col = new QVBoxLayout(&window);
        body = new PageBody(&window);
        body->setSpinnerName(QStringLiteral("testSpinner"));
        col->addWidget(body);
        window.resize(500, 400);
        window.show();
        test::settleLayouts();
    }

    // The views the body holds that are on screen.
    QList<QWidget*> shownViews() const
    {
        QList<QWidget*> shown;
        // Direct children only: the parts inside a view are visible too and would otherwise be
        // counted as views of their own.
        for (QWidget* w : body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                shown << w;
        return shown;
    }

    // Returned without a parent; the body takes it over in showLoaded. The 3000 high inner widget
    // in a body of at most 400 leaves ample room to scroll.
    QScrollArea* tallContent()
    {
        auto* area = new QScrollArea;
        auto* inner = new QWidget;
        inner->setFixedSize(300, 3000);
        area->setWidget(inner);
        return area;
    }

    QWidget window;
    PageBody* body = nullptr;
};

TEST_F(PageBodyTest, EachStateShowsItsOwnViewAndOnlyIt)
{
    auto* content = tallContent();
    auto* notice = new QLabel(QStringLiteral("refused"));
    // The order matters: loading follows loaded so that the kept content is covered, and the
    // refusal comes last because it is the step that drops that content.
    const std::vector<std::pair<PageBody::State, std::function<void()>>> steps = {
        {PageBody::State::loading, [&] { body->showLoading(); }},
        {PageBody::State::error, [&] { body->showError(QStringLiteral("Title"), QStringLiteral("Message")); }},
        {PageBody::State::loaded, [&] { body->showLoaded(content); }},
        {PageBody::State::loading, [&] { body->showLoading(); }},
        {PageBody::State::refused, [&] { body->showRefused(notice); }},
    };
    for (const auto& [state, step] : steps) {
        // Guarded, since the step that follows may get rid of the view. It is also null when the
        // body has no current view yet.
        QPointer<QWidget> before = body->current();
        step();
        test::settleLayouts();
        SCOPED_TRACE(int(state));
        EXPECT_EQ(body->state(), state);
        ASSERT_EQ(shownViews(), QList<QWidget*>{body->current()});
        // The view fills the body.
        EXPECT_EQ(body->current()->geometry(), body->rect());
        // A replaced view must be hidden and already without a parent although it is not yet
        // deleted. Loaded content is exempt, because the body holds on to it while loading shows
        // in its place.
        if (before && before != body->current() && before != body->loaded()) {
            EXPECT_FALSE(before->isVisible());
            EXPECT_EQ(before->parent(), nullptr);
        }
        switch (state) {
        case PageBody::State::loading:
            EXPECT_NE(body->current()->findChild<Qv2Spinner*>(QStringLiteral("testSpinner")), nullptr);
            break;
        case PageBody::State::error:
            EXPECT_NE(qobject_cast<Qv2ErrorState*>(body->current()), nullptr);
            break;
        case PageBody::State::loaded:
            EXPECT_EQ(body->current(), content);
            break;
        case PageBody::State::refused:
            EXPECT_EQ(body->current(), notice);
            break;
        case PageBody::State::empty:
            break;
        }
    }
    // The refusal frees the content it replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(body->loaded(), nullptr);
}

TEST_F(PageBodyTest, RetryEmitsOnceAndShowsLoading)
{
    QSignalSpy retried(body, &PageBody::retryRequested);
    Qv2ErrorState* error = body->showError(QStringLiteral("Title"), QStringLiteral("Message"));
    test::settleLayouts();
    // The press replaces the very view this button sits in. The guarded pointer proves below that
    // the button outlives its own press, which it must, since its handler is still running at that
    // moment.
    QPointer<Qv2Hover> retry = error->retryButton();
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    EXPECT_EQ(retried.count(), 1);
    EXPECT_EQ(body->state(), PageBody::State::loading);
    EXPECT_EQ(shownViews(), QList<QWidget*>{body->current()});
    // A second press delivered before the old view is freed does nothing.
    ASSERT_TRUE(retry);
    // The count stays at 1, so a view that has been replaced can no longer ask for a retry.
    retry->activate();
    EXPECT_EQ(retried.count(), 1);

    // A retry handler that fails again at once gets its new error shown.
    QObject::connect(body, &PageBody::retryRequested, body,
            [this] { body->showError(QStringLiteral("Again"), QStringLiteral("Message")); });
    Qv2ErrorState* second = body->showError(QStringLiteral("Title"), QStringLiteral("Message"));
    second->retryButton()->activate();
    // One retry from the press above and one from this call, so the nested error must not have
    // caused a further signal.
    EXPECT_EQ(retried.count(), 2);
    EXPECT_EQ(body->state(), PageBody::State::error);
    EXPECT_EQ(qobject_cast<Qv2ErrorState*>(body->current())->titleLabel()->text(), QStringLiteral("Again"));
}

TEST_F(PageBodyTest, TheLoadedContentKeepsItsScrollThroughALoadOrAnErrorAndNotOtherContent)
{
    QScrollArea* content = tallContent();
    body->showLoaded(content);
    test::settleLayouts();
    content->verticalScrollBar()->setValue(700);

    body->showLoading();
    body->showError(QStringLiteral("Title"), QStringLiteral("Message"));
    test::settleLayouts();
    ASSERT_EQ(body->loaded(), content);
    EXPECT_FALSE(content->isVisible());
    // Passing the same widget again brings it back as it was instead of replacing it, and this is
    // how the scroll value of 700 survives.
    body->showLoaded(content);
    test::settleLayouts();
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(content->verticalScrollBar()->value(), 700);

    // Other content takes the place, at its own top; the old is freed.
    QPointer<QScrollArea> old = content;
    QScrollArea* next = tallContent();
    body->showLoaded(next);
    test::settleLayouts();
    EXPECT_EQ(next->verticalScrollBar()->value(), 0);
    EXPECT_EQ(shownViews(), QList<QWidget*>{next});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old);
}

// A replaced view may use what its page owns; it must not outlive the page
// when the page goes before the event loop frees it.
TEST(PageBodyLifetime, ReplacedViewsGoWithTheBody)
{
    // No parent, no window and no event loop: nothing here runs deferred deletes, so the views can
    // be freed only by deleting the body.
    auto* body = new PageBody;
    QPointer<QWidget> error = body->showError(QStringLiteral("Title"), QStringLiteral("Message"));
    QPointer<QWidget> content = new QLabel(QStringLiteral("rows"));
    body->showLoaded(content);
    body->showLoaded(new QLabel(QStringLiteral("other rows")));
    ASSERT_TRUE(error);
    ASSERT_TRUE(content);
    // Having no parent, the replaced view is not deleted with the body's children. The body has to
    // keep track of such views and delete them itself.
    EXPECT_EQ(error->parent(), nullptr);
    delete body;
    EXPECT_FALSE(error);
    EXPECT_FALSE(content);
}

TEST_F(PageBodyTest, TheRetryIsAButtonNamedByItsLabelInEachLanguage)
{
    // The locale is set on the body before the error is built, and the button's accessible name is
    // compared with the translation for that same locale.
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        body->setLocale(locale);
        Qv2ErrorState* error = body->showError(QStringLiteral("Title"), QStringLiteral("Message"));
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(error->retryButton());
        ASSERT_NE(a11y, nullptr);
        EXPECT_EQ(a11y->role(), QAccessible::Button);
        const QString label = AppLocalizations::of(locale).errorStateTryAgain();
        EXPECT_FALSE(label.isEmpty());
        EXPECT_EQ(a11y->text(QAccessible::Name), label);
    }
    // A language change while it is shown renames it.
    Qv2ErrorState* error = body->showError(QStringLiteral("Title"), QStringLiteral("Message"));
    body->setLocale(QLocale(QLocale::English));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(error->retryButton())->text(QAccessible::Name),
              AppLocalizations::of(QLocale(QLocale::English)).errorStateTryAgain());
}

} // namespace
} // namespace orv
