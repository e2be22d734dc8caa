/*
 * Shows readings that have not reached the server: a small pill with a count, and the tray it
 * opens with the refused readings. The badge follows the active clinic and holds one pill for it,
 * replaced when the clinic changes. Pill and tray each subscribe to the engine's streams, so
 * neither passes counts to the other. Row buttons only ask the engine to resend or dismiss an
 * entry by its key; the row itself goes when the engine's next list of refused entries arrives
 * without it.
 */
#include "features/clinical/presentation/entry/clinical_unsent.h"

#include "features/clinical/presentation/widgets/clinical_display_bits.h"
#include "features/clinical/presentation/widgets/clinical_field_spec.h"

#include "core/clinical/access/clinical_access.h"
#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/logging/logger.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/text_button.h"

#include <QBoxLayout>
#include <QCoroFuture>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

namespace orv {

namespace {

const AppLocalizations& texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// Wraps calls that are started and not waited for by the buttons, where nobody is left to receive
// an exception.
QCoro::Task<> quietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // The row stays while the engine still lists the entry.
    }
}

// Deletes a refused reading for good, so only after an explicit yes; the
// row may be gone by then, the engine still knows the key.
QCoro::Task<> discardAfterAsking(QPointer<QWidget> context, std::shared_ptr<clinical::ClinicalData> data, QString key)
{
    DestructiveConfirm::TextsOf question = [](const AppLocalizations& l) {
        return DestructiveConfirm::Texts{l.clinicalUnsentDiscardTitle(), l.clinicalUnsentDiscardBody(),
                                         l.clinicalUnsentDiscardKeep(), l.clinicalUnsentDiscard()};
    };
    auto asking = askDestructiveConfirm(context.data(), std::move(question));
    const bool yes = co_await std::move(asking);
    // Keeping the reading ends here, before the engine has been told anything.
    if (!yes)
        co_return;
    auto dismissing = quietly(data->dismissRejected(key));
    co_await std::move(dismissing);
}

} // namespace

// A code wins over the detail text, since it can be turned into a message in the user's language.
// Without one the trimmed detail is used: " Too old " becomes "Too old", and a detail of blanks
// only gives the general error text.
QString clinicalRejectionMessage(const QLocale& locale, const std::optional<QString>& code, const QString& detail)
{
    const auto& l = AppLocalizations::of(locale);
    if (code && !code->isEmpty())
        return FailureResolver::toMessage(Failure{FailureKind::Server, *code}, l);
    const QString trimmed = detail.trimmed();
    return trimmed.isEmpty() ? l.clinicalUnexpectedError() : trimmed;
}

// ---- ClinicalUnsentIndicator

ClinicalUnsentIndicator::ClinicalUnsentIndicator(std::shared_ptr<clinical::ClinicalData> data, qint64 clinicId,
                                                 QWidget* parent)
    : Qv2Hover(parent), data_(std::move(data)), clinicId_(clinicId), spinner_(new Qv2Spinner(12, 1.6, this))
{
    setObjectName(QStringLiteral("ClinicalUnsentIndicator"));
    setTapCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap([this] {
        // The tray's coroutine runs up to its first wait inside this call, so the modal, if it
        // could be opened, is already the current one when the log line checks for it.
        auto tray = ClinicalUnsentTray::show(this, clinicId_, data_);
        (void)tray;
        // The only trace of the pill's use a report can show: what the pill
        // said (the tray fills from the engine's streams afterwards).
        if (ResponsiveModal::current(window()))
            Logger(QStringLiteral("ClinicalUnsent"))
                .fine(QStringLiteral("tray opened: ") + QString::number(pending_) + QStringLiteral(" waiting, ")
                      + QString::number(refused_) + QStringLiteral(" refused"));
    });
    // Each listener stores its value and calls refresh(), which works out the whole pill from the
    // three stored values, so the streams may report in any order.
    pendingSub_ = data_->watchPendingCount().listen([this](const int& n) {
        pending_ = n;
        refresh();
    });
    sendingSub_ = data_->watchSending().listen([this](const bool& s) {
        sending_ = s;
        refresh();
    });
    // The pill is the only way to the refused readings: it stays while any is left.
    rejectedSub_ = data_->watchRejected(clinicId_).listen([this](const QList<clinical::RejectedEntryView>& entries) {
        refused_ = int(entries.size());
        refresh();
    });
    // Covers the time before the streams have reported: with both counts at zero the pill starts
    // hidden.
    refresh();
}

bool ClinicalUnsentIndicator::shown() const { return pending_ > 0 || refused_ > 0; }

Qv2Pill ClinicalUnsentIndicator::tone() const
{
    const Qv2Palette pal = Qv2Palette::of(this);
    return refusedTone() ? pal.pillRed() : pal.pillAmber();
}

QString ClinicalUnsentIndicator::text() const
{
    // Waiting readings come before refused ones: with 2 waiting and 1 refused the pill speaks of
    // the 2, and the refused count shows once nothing waits any more.
    if (pending_ > 0)
        return StringLocalization::toLocalized(texts(this).clinicalUnsentCount(pending_), locale());
    if (refused_ > 0)
        return StringLocalization::toLocalized(texts(this).clinicalUnsentRefusedCount(refused_), locale());
    return {};
}

// Sending alone is not enough; without a waiting reading there is no count for the spinner to
// stand beside.
bool ClinicalUnsentIndicator::showsSpinner() const { return pending_ > 0 && sending_; }

TextStyle ClinicalUnsentIndicator::textStyle() const
{
    return qv2Text(this, {.size = 12, .weight = weight::bold, .color = tone().fg});
}

QSize ClinicalUnsentIndicator::sizeHint() const
{
    if (!shown())
        return {0, 0};
    // The two gaps stand for the 12 pixel icon and the 6 pixels after it, and the 20 added below
    // is the padding of 10 at each end. A text 60.2 wide makes a row of 78.2, rounded up to 79,
    // and a pill 99 wide.
    const QSizeF row = measureRow(this, {RowPiece::gap(12), RowPiece::gap(6), RowPiece::text(text(), textStyle())});
    return {int(std::ceil(row.width())) + 20, 26};
}

void ClinicalUnsentIndicator::refresh()
{
    // Hidden, not only shrunk, with nothing to show: an empty pill would
    // still take the Tab focus and stand nameless in a screen reader's tree.
    setVisible(shown());
    setToolTip(shown() ? texts(this).clinicalUnsentTitle() : QString());
    // The spinner is a child widget with a colour of its own, so it has to be told when the tone
    // changes.
    spinner_->setColor(tone().fg);
    spinner_->setVisible(showsSpinner());
    // The size policy is fixed, so a longer or shorter text changes the width only after the
    // layout has been told to ask sizeHint() again.
    updateGeometry();
    update();
}

void ClinicalUnsentIndicator::paintEvent(QPaintEvent*)
{
    if (!shown())
        return;
    const Qv2Pill pill = tone();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = pill.bg;
    // Hovering makes the fill half as strong again, capped at opaque: an alpha of 0.5 becomes
    // 0.75, and 0.8 would be 1.2 and stays at 1.
    if (hovered())
        fill.setAlphaF(std::min(1.0, fill.alphaF() * 1.5));
    paintBox(p, rect(), height() / 2.0, fill);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = QRectF(rect()).adjusted(10, 0, -10, 0);
    const QRectF iconBox(rtl ? inner.right() - 12 : inner.left(), inner.center().y() - 6, 12, 12);
    // Icon and spinner share one box: the spinner widget is moved there while readings are being
    // sent, otherwise the icon is painted in its place.
    if (showsSpinner())
        spinner_->setGeometry(iconBox.toRect());
    else
        paintIcon(p, refusedTone() ? icons::warning() : QStringLiteral("cloud-upload"), iconBox, pill.fg);
    // The 18 is the icon's 12 plus the gap of 6 and has to match sizeHint(), or the text would not
    // fit the width the pill asked for.
    const QRectF textBox = rtl ? inner.adjusted(0, 0, -18, 0) : inner.adjusted(18, 0, 0, 0);
    paintRow(p, this, textBox, {RowPiece::text(text(), textStyle())}, false);
}

void ClinicalUnsentIndicator::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    // Painted parts pick up a new language or palette by themselves, but the tooltip, the
    // spinner's colour and the width are set in refresh().
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

// ---- ClinicalUnsentTray

ClinicalUnsentTray::ClinicalUnsentTray(std::shared_ptr<clinical::ClinicalData> data, qint64 clinicId,
                                       std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), clinicId_(clinicId), onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("ClinicalUnsentTray"));
    setFocusPolicy(Qt::StrongFocus);
    setMaximumSize(kMaxWidth, kMaxHeight - 54);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    column->addWidget(title_);
    waiting_ = styledLabel(QString(), {}, this, {.wrap = true, .startEdge = true});
    column->addWidget(waiting_);
    column->addSpacing(6);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll_);
    list->setAutoFillBackground(false);
    rowsColumn_ = new QVBoxLayout(list);
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(10);
    scroll_->setWidget(list);
    scroll_->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    auto* end = new QHBoxLayout;
    end->addStretch(1);
    close_ = new TextButton(QString(), QColor::fromRgba(brand::primaryDark), 13.5, this);
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (onClose_)
            onClose_();
    });
    end->addWidget(close_);
    column->addLayout(end);

    // Both subscriptions last as long as the tray, so counts and rows keep changing while it is
    // open.
    pendingSub_ = data_->watchPendingCount().listen([this](const int& n) {
        pending_ = n;
        refreshWaiting();
    });
    rejectedSub_ = data_->watchRejected(clinicId_).listen([this](const QList<clinical::RejectedEntryView>& entries) {
        rejected_ = entries;
        rebuildRows();
    });
    // Fills the labels and the list from the values held so far, so the tray is complete even if
    // the streams have not reported yet.
    restyle();
    rebuildRows();
}

QCoro::Task<> ClinicalUnsentTray::show(QWidget* context, qint64 clinicId, std::shared_ptr<clinical::ClinicalData> data)
{
    if (!context || !data)
        co_return;
    // The close callback is needed to build the content, before open() has returned the modal. It
    // therefore shares this holder, which is filled afterwards; a call while it is empty, or after
    // the modal is gone, does nothing.
    auto modal = std::make_shared<QPointer<ResponsiveModal>>();
    // The modal dims the window; a tap on it, or outside the card, closes.
    ResponsiveModal* opened = ResponsiveModal::open(context, [&](QWidget* host) -> QWidget* {
        auto close = [modal] {
            if (*modal)
                (*modal)->dismiss();
        };
        auto* tray = new ClinicalUnsentTray(data, clinicId, close, host);
        auto* shell = new ContactCardShell(kMaxWidth, close, tray, host);
        shell->setObjectName(QStringLiteral("ClinicalUnsentTrayShell"));
        shell->setFocusProxy(tray);
        return shell;
    });
    if (!opened)
        co_return;
    *modal = opened;
    // Keeps the task pending until the modal is done, so a caller that awaits show() continues
    // after the tray has closed.
    QFuture<std::any> done = opened->result();
    co_await done;
}

QString ClinicalUnsentTray::title() const { return title_->text(); }
QString ClinicalUnsentTray::waitingText() const { return waiting_->text(); }

QList<ClinicalUnsentTray::RefusedRow*> ClinicalUnsentTray::rows() const
{
    return rows_;
}

QString ClinicalUnsentTray::nothingRefusedText() const { return nothing_ ? nothing_->text() : QString(); }

void ClinicalUnsentTray::refreshWaiting()
{
    const auto& l = texts(this);
    waiting_->setText(pending_ > 0 ? StringLocalization::toLocalized(l.clinicalUnsentWaiting(pending_), locale())
                                   : l.clinicalUnsentAllSent());
}

// Builds the whole list anew for each change instead of comparing entries, so pointers to earlier
// rows do not outlive a call.
void ClinicalUnsentTray::rebuildRows()
{
    QWidget* list = scroll_->widget();
    // takeAt() hands over the item without deleting anything, so widget and item are deleted
    // separately. For the stretch at the end widget() is null, and deleting null does nothing.
    while (QLayoutItem* item = rowsColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The label was deleted by the loop above; cleared here so that nothingRefusedText() does not
    // read it when there are rows.
    nothing_ = nullptr;
    rows_.clear();
    if (rejected_.isEmpty()) {
        nothing_ = styledLabel(texts(this).clinicalUnsentNothingRefused(),
                               qv2Text(this, {.size = 13, .weight = weight::medium, .color = Qv2Palette::of(this).muted()}),
                               list);
        nothing_->setObjectName(QStringLiteral("nothingRefused"));
        rowsColumn_->addWidget(nothing_);
    } else {
        for (const auto& entry : rejected_) {
            rows_ << new RefusedRow(entry, data_, list);
            rowsColumn_->addWidget(rows_.last());
        }
    }
    // Keeps a few rows together at the top instead of spreading them over the height; the next
    // rebuild removes it with the rest.
    rowsColumn_->addStretch(1);
    // Rows added to a shown list wait to be shown, and a hidden row has no
    // height: show them before measuring.
    for (RefusedRow* row : std::as_const(rows_))
        row->show();
    if (nothing_)
        nothing_->show();
    // The list scrolls inside the dialog's height, no taller than it needs.
    list->adjustSize();
    scroll_->setMinimumHeight(std::min(list->sizeHint().height(), kMaxHeight - 200));
    updateGeometry();
}

// Covers the parts that stay for the tray's lifetime. The rows are made by rebuildRows(), which a
// language change has to call as well.
void ClinicalUnsentTray::restyle()
{
    const auto& l = texts(this);
    title_->setText(l.clinicalUnsentTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    applyTextStyle(waiting_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::text}));
    close_->setText(l.clinicalClose());
    refreshWaiting();
}

void ClinicalUnsentTray::keyPressEvent(QKeyEvent* e)
{
    // Escape is taken only when there is something to close; otherwise it goes on to the base
    // class like any other key.
    if (e->key() == Qt::Key_Escape && onClose_) {
        onClose_();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ClinicalUnsentTray::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange) {
        restyle();
        rebuildRows();
    } else if (e->type() == QEvent::PaletteChange) {
        restyle();
    }
}

// ---- RefusedRow

ClinicalUnsentTray::RefusedRow::RefusedRow(clinical::RejectedEntryView entry,
                                           std::shared_ptr<clinical::ClinicalData> data, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry))
{
    setObjectName(QStringLiteral("refused-") + entry_.idempotencyKey);
    // Colours and language are read once from the parent while the row is built; a row does not
    // restyle itself but is replaced by a new one.
    const Qv2Palette pal = Qv2Palette::of(parent);
    const QLocale loc = parent->locale();
    const auto& l = AppLocalizations::of(loc);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(6);

    auto* first = new QHBoxLayout;
    label_ = styledLabel(clinicalLabel(loc, entry_.labelAr, entry_.labelEn),
                         qv2Text(parent, {.size = 13.5, .weight = weight::bold, .color = &Qv2Palette::heading}), this);
    label_->setWordWrap(true);
    first->addWidget(label_, 1);
    // "MMMd" is known only as a whole skeleton.
    const QDateTime& local = entry_.recordedAt;
    QString when = DateTimeLocalization::toLocalized(local, loc, u"MMMd")
                   + DateTimeLocalization::toLocalized(local, loc, u" HH:mm");
    // Each half comes isolated left to right; between two such halves the
    // day would run into the time in a right-to-left line.
    when.remove(QChar(0x200E));
    time_ = styledLabel(when, qv2Tabular(qv2Text(parent, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted})),
                        this);
    first->addWidget(time_, 0, Qt::AlignTop);
    column->addLayout(first);

    // Some entries have no value text; the row then goes straight from its label to the reason,
    // and valueText() returns an empty string.
    if (const auto value = clinicalValueText(loc, entry_.componentId, entry_.value, clinicalClock())) {
        // Localized digits come wrapped in left-to-right marks, which would
        // align the value by them rather than at the line's start.
        value_ = styledLabel(*value, qv2Text(parent, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::text}), this,
                             {.wrap = true, .startEdge = true});
        column->addWidget(value_);
    }

    auto* reason = new QHBoxLayout;
    reason->setSpacing(6);
    auto* icon = new ClinicalIcon(icons::warning(), 14, this);
    icon->set(icons::warning(), pal.pillRed().fg);
    reason->addWidget(icon, 0, Qt::AlignTop);
    message_ = styledLabel(clinicalRejectionMessage(loc, entry_.code, entry_.detail),
                           qv2Text(parent, {.size = 12.5, .weight = weight::semibold, .color = pal.pillRed().fg}), this,
                           {.wrap = true, .startEdge = true});
    // The service's own words may be in either script; they start by the icon.
    reason->addWidget(message_, 1);
    column->addLayout(reason);

    auto* last = new QHBoxLayout;
    const QString key = entry_.idempotencyKey;
    // Without the right to write there is no resend button but a line saying so; discarding is
    // offered in both cases.
    if (entry_.canWrite) {
        // Captures the data and the key but not the row, because the list may be rebuilt, and this
        // row deleted, while the resend is still running.
        sendAgain_ = new Qv2RowButton(l.clinicalUnsentSendAgain(), Qv2PrimaryKind::outline, std::nullopt, [data, key] {
            auto run = quietly(data->resubmitRejected(key));
            (void)run;
        }, this);
        sendAgain_->setHorizontalPadding(14);
        last->addWidget(sendAgain_);
    } else {
        permission_ = styledLabel(l.clinicalUnsentNeedsPermission(),
                                  qv2Text(parent, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}), this);
        permission_->setWordWrap(true);
        last->addWidget(permission_, 1);
    }
    // Pushes the discard button to the far end. The permission line already stretches to fill the
    // row, so beside it no further stretch is wanted.
    last->addStretch(entry_.canWrite ? 1 : 0);
    discard_ = new TextButton(l.clinicalUnsentDiscard(), pal.danger(), 13, this);
    connect(discard_, &QAbstractButton::clicked, this, [this, data, key] {
        // The row serves only as the place to ask from and is passed as a guarded pointer; the
        // deletion itself works with the copied key and data.
        auto run = discardAfterAsking(QPointer<QWidget>(this), data, key);
        (void)run;
    });
    last->addWidget(discard_);
    column->addLayout(last);
}

QString ClinicalUnsentTray::RefusedRow::labelText() const { return label_->text(); }
QString ClinicalUnsentTray::RefusedRow::timeText() const { return time_->text(); }
QString ClinicalUnsentTray::RefusedRow::valueText() const { return value_ ? value_->text() : QString(); }
QString ClinicalUnsentTray::RefusedRow::messageText() const { return message_->text(); }

void ClinicalUnsentTray::RefusedRow::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, rect(), 14, pal.compCardBg(), pal.compCardBorder());
}

// ---- ClinicalUnsentBadge

ClinicalUnsentBadge::ClinicalUnsentBadge(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ClinicalUnsentBadge"));
    slot_ = new QVBoxLayout(this);
    slot_->setContentsMargins(0, 0, 0, 0);
    const auto engine = clinicalEngine();
    // Without an engine or a source for the active clinic the badge stays empty for good, as
    // nothing here subscribes later.
    if (!engine || !engine->activeClinic)
        return;
    auto clinic = engine->activeClinic;
    clinicSub_ = clinic->valueStream().listen([this, clinic](const std::optional<qint64>& id) { follow(id); });
}

void ClinicalUnsentBadge::follow(std::optional<qint64> clinic)
{
    // A repeated value for the same clinic keeps the pill with its counts and subscriptions. The
    // pill is tested too, so a clinic for which none could be made is tried again.
    if (indicator_ && clinic == clinic_)
        return;
    clinic_ = clinic;
    // The old pill goes, with its subscriptions, before a new one is made, so two clinics are not
    // shown side by side. Deleting is harmless when there is none yet.
    delete indicator_.data();
    // The engine is asked for only when a clinic is set, so getting past the check below also
    // means that the clinic has a value to read.
    const auto engine = clinic ? clinicalEngine() : std::nullopt;
    if (!engine)
        return;
    indicator_ = new ClinicalUnsentIndicator(engine->data, *clinic, this);
    slot_->addWidget(indicator_, 0, Qt::AlignCenter);
}

} // namespace orv
