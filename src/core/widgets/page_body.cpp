/*
 * Swaps a page's views in one column. Each change ends in the private show(), which records the
 * state, brings the new view in and then deals with the old one: loaded content and a kept loading
 * view are hidden for reuse, other views are discarded. A retry goes back to loading and signals
 * the page to fetch again.
 */
#include "core/widgets/page_body.h"

#include "core/theme/qv2_palette.h"
#include "core/widgets/discard_widget.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"

#include <QVBoxLayout>

namespace orv {

PageBody::PageBody(QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

PageBody::~PageBody() = default;

void PageBody::discard(QWidget* view)
{
    column_->removeWidget(view);
    discardWidget(view);
}

QWidget* PageBody::spinner(const QString& name, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* l = new QVBoxLayout(holder);
    auto* spinner = new Qv2Spinner(28, 3, holder);
    spinner->setColor(QColor::fromRgba(brand::primary));
    spinner->setObjectName(name);
    l->addWidget(spinner, 0, Qt::AlignCenter);
    return holder;
}

void PageBody::setLoadingView(QWidget* view)
{
    keptLoading_ = view;
    view->setParent(this);
    column_->addWidget(view, 1);
    // Registering the view doesn't change the state; it stays hidden until showLoading() picks it,
    // ahead of the factory and the plain spinner.
    view->setVisible(current_ == view);
}

void PageBody::showLoading()
{
    QWidget* view = keptLoading_ ? keptLoading_.data()
                  : makeLoading_ ? makeLoading_(this)
                                 : spinner(spinnerName_, this);
    show(view, State::loading);
}

void PageBody::showRefused(QWidget* notice)
{
    // What the user may no longer see is not kept behind the notice.
    if (loaded_ && loaded_ != notice) {
        discard(loaded_);
    }
    show(notice, State::refused);
}

Qv2ErrorState* PageBody::errorView(const QString& title, const QString& message, QWidget* parent,
                                   std::optional<bool> dark)
{
    QPointer<PageBody> self(this);
    return new Qv2ErrorState(dark, title, message, [self] {
        // A second tap before the view goes finds the body loading already.
        if (!self || self->state_ != State::error)
            return;
        // Loading is shown before the signal, so a handler that answers at once with content or an
        // error isn't covered by the spinner afterwards.
        self->showLoading();
        Q_EMIT self->retryRequested();
    }, parent);
}

Qv2ErrorState* PageBody::showError(const QString& title, const QString& message)
{
    Qv2ErrorState* error = errorView(title, message, this);
    showError(error);
    return error;
}

void PageBody::showError(QWidget* frame) { show(frame, State::error); }

void PageBody::showLoaded(QWidget* content)
{
    if (loaded_ && loaded_ != content) {
        discard(loaded_);
    }
    loaded_ = content;
    show(content, State::loaded);
}

void PageBody::clear()
{
    if (loaded_)
        discard(loaded_);
    show(nullptr, State::empty);
}

void PageBody::show(QWidget* view, State state)
{
    state_ = state;
    // Showing the current view again must not reach the code below, which would hide or discard it
    // as the old one.
    if (current_ == view) {
        if (view)
            view->show();
        return;
    }
    QWidget* old = current_;
    current_ = view;
    if (view) {
        if (view->parentWidget() != this)
            view->setParent(this);
        // A kept view is still in the column when it returns. For example, after loaded, loading
        // and the same content again, the content is found here and only made visible, while the
        // spinner is discarded below.
        if (column_->indexOf(view) < 0)
            column_->addWidget(view, 1);
        view->show();
    }
    if (!old)
        return;
    if (old == loaded_ || old == keptLoading_) {
        old->hide();
        return;
    }
    discard(old);
}

} // namespace orv
