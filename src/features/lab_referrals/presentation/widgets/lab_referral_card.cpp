/*
 * Draws one lab referral as a card and opens the result files listed on it. The frame's rebuild
 * calls back into the builders here; releaseKept has to run before them and afterRebuild after
 * them, so that file rows survive a refresh of the expanded card. Rows ask for links through the
 * card's shared link cache. An image row loads a thumbnail and opens the viewer, while other files
 * go to the launcher with a newly requested link. Coroutines work on copies or check that the row
 * still exists, because it may be gone when an answer arrives.
 */
#include "features/lab_referrals/presentation/widgets/lab_referral_card.h"

#include "features/lab_referrals/presentation/widgets/lab_referral_badges.h"

#include "core/attachments/attachment_image_viewer.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/logging/app_log.h"
#include "core/logging/log_redactor.h"
#include "core/logging/logger.h"
#include "core/network/plain_http_client.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/util/launchers.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/launch_context.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>


namespace orv {

namespace {

const AppLocalizations& labReferralCardTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor labReferralCardGreen() { return QColor::fromRgba(brand::primary); }

// What happened to a result file, for the session log at the debug level:
// the file by its id, through the redactor; a link is never written.
void debugLine(const QString& line)
{
    static const Logger log(QStringLiteral("LabAttachment"));
    log.fine(LogRedactor::scrubErrorMessage(line));
}

QString named(const LabAttachment& a)
{
    return LogRedactor::describeDocument(a.id, QString(), a.fileName, AppLog::verbose());
}

// The callback is taken by value, so it lives in the coroutine's frame until the answer comes.
// Passing true forces a new link instead of the cached one.
QCoro::Task<std::optional<QUrl>> renewLink(LabAttachmentRow::ResolveUrl resolve)
{
    auto asking = resolve(true);
    const std::optional<QString> link = co_await std::move(asking);
    if (!link)
        co_return std::nullopt;
    co_return QUrl(*link);
}

// Thumbnails straight from the plain client; a download cut by the row's
// end is dropped.
QCoro::Task<std::optional<QImage>> labPicture(PlainHttpClient* http, std::shared_ptr<CancelToken> cancel,
                                              LabAttachment file, QString url)
{
    const QUrl address(url);
    // The coroutine has its own share of the token and its own copies of the file and link, so it
    // does not touch the row after the wait. The client is a plain pointer and has to outlive the
    // download.
    const HttpResult answer = co_await http->download(address, cancel);
    // A failed download and bytes that do not decode both end as a null picture, so one check
    // covers them; the log line then tells them apart by whether there was an answer.
    QImage picture = answer ? QImage::fromData(answer->raw) : QImage();
    if (picture.isNull()) {
        debugLine(QStringLiteral("IMAGE LOAD FAILED ") +
                  (answer ? QStringLiteral("not an image") : httpErrorKindName(answer.error().kind)) +
                  QStringLiteral(" for ") + named(file));
        co_return std::nullopt;
    }
    co_return picture;
}

ReferralPictureLoader labPictures(PlainHttpClient* http, std::shared_ptr<CancelToken> cancel, LabAttachment file)
{
    if (!http)
        return {};
    // The lambda is not a coroutine itself: it passes copies into labPicture, whose frame owns
    // them, so a running download does not depend on the lambda staying alive.
    return [http, cancel = std::move(cancel), file = std::move(file)](QString url) {
        return labPicture(http, cancel, file, std::move(url));
    };
}

} // namespace

bool isLabImageFile(const QString& fileName)
{
    // Lowering the name first makes "SCAN.JPG" match ".jpg". Only the end counts, so
    // "scan.png.pdf" is not an image.
    const QString name = fileName.toLower();
    for (const char* ending : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"})
        if (name.endsWith(QLatin1String(ending)))
            return true;
    return false;
}

// ---- LabAttachmentRow

LabAttachmentRow::LabAttachmentRow(LabAttachment attachment, std::optional<QString> initialUrl, ResolveUrl resolveUrl,
                                   AttachmentViewerDeps deps, QWidget* parent)
    : LabAttachmentRow(std::move(attachment), std::move(initialUrl), std::move(resolveUrl), std::move(deps),
                       std::make_shared<CancelToken>(), parent)
{
}

// The base class is built before the members, yet its picture loader already needs the cancel
// token. The public constructor therefore makes the token and passes it here, where the loader and
// cancel_ share it. The base arguments read deps and attachment before the member initialisers
// move them, so the base call must not move either.
LabAttachmentRow::LabAttachmentRow(LabAttachment attachment, std::optional<QString> initialUrl, ResolveUrl resolveUrl,
                                   AttachmentViewerDeps deps, std::shared_ptr<CancelToken> cancel, QWidget* parent)
    : ReferralAnswerFileRow(isLabImageFile(attachment.fileName), std::move(initialUrl), std::move(resolveUrl),
                      labPictures(deps.http, cancel, attachment), 11, parent),
      attachment_(std::move(attachment)), deps_(std::move(deps)), cancel_(std::move(cancel))
{
    nameFile(attachment_.fileName);
    setToolTip(attachment_.fileName);
    setOnTap([this] { activate(); });
    startThumbnail();
    update();
}

// Signals the token shared with the loader, so a thumbnail download still under way is cut when
// the row goes.
LabAttachmentRow::~LabAttachmentRow() { cancel_->cancel(); }

bool LabAttachmentRow::highlighted() const { return hovered() && (isImage() ? hasLink() : !isOpening()); }

void LabAttachmentRow::trace(Trace what)
{
    if (what == Trace::linkResolved)
        debugLine(QStringLiteral("thumbnail link for ") + named(attachment_));
    else if (what == Trace::linkFailed)
        debugLine(QStringLiteral("resolve FAILED for ") + named(attachment_) + QStringLiteral(" — the /url/ endpoint returned no link"));
}

void LabAttachmentRow::linkSettled() { setCursor(url() ? Qt::PointingHandCursor : Qt::ArrowCursor); }

void LabAttachmentRow::activate()
{
    if (!isImage()) {
        // The returned task is dropped: a QCoro task starts at once and runs on without its
        // handle, which is why openExternally checks for the row after its wait.
        openExternally();
        return;
    }
    // The viewer needs a link and no recorded failure. Otherwise the tap retries only from the
    // noLink tile, and in the remaining states it does nothing.
    if (url() && !hasFailed())
        openViewer();
    else if (thumb() == Thumb::noLink)
        retryThumbnail();
}

void LabAttachmentRow::openViewer()
{
    if (!url())
        return;
    const LabAttachment file = attachment_;
    // Both callbacks capture copies, not the row, so the viewer can still renew a link or report
    // an error after a rebuild has deleted the row. A renewal goes through the same resolver with
    // force set.
    AttachmentImageViewer::LinkRenewal renewal{
        [resolve = resolver()] { return renewLink(resolve); },
        [file](const QString& error) { debugLine(QStringLiteral("VIEWER IMAGE LOAD FAILED ") + error + QStringLiteral(" for ") + named(file)); }};
    AttachmentImageViewer::open(this, QUrl(*url()), deps_, std::move(renewal));
}

QCoro::Task<> LabAttachmentRow::openExternally()
{
    // Drops a second tap while the first still waits for its link, so the file is not opened
    // twice.
    if (isOpening())
        co_return;
    setOpening(true);
    update();
    // The row can be deleted while the link is fetched, for instance when the card collapses, so
    // nothing of it may be used after the wait until this pointer is checked.
    QPointer<LabAttachmentRow> self(this);
    const LabAttachment file = attachment_;
    auto asking = resolver()(true);
    const std::optional<QString> link = co_await std::move(asking);
    if (!self)
        co_return;
    // Cleared before the link is looked at, so the row leaves its busy state on failure too and
    // can be tapped again.
    setOpening(false);
    update();
    tileWidget()->update();
    if (!link) {
        debugLine(QStringLiteral("open FAILED for ") + named(file) + QStringLiteral(" — no download link from server"));
        AppSnackbar::error(this, labReferralCardTexts(this).labAttachmentFailed());
        co_return;
    }
    debugLine(QStringLiteral("opening ") + named(file));
    if (deps_.launcher)
        launchExternalUrl(*deps_.launcher, snackbarLaunchContext(this), *link);
}

void LabAttachmentRow::resizeEvent(QResizeEvent*)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    tileWidget()->move(rtl ? width() - 40 : 0, 2);
}

void LabAttachmentRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool lit = highlighted();
    // The name starts 50 in, past the tile. For a non-image file in a row 240 wide it spans 50 to
    // 216, leaving 24 for the end mark; the right-to-left mirror below turns that into 24 to 190,
    // so the tile on the right and the mark on the left stay clear.
    QRectF text(50, 0, width() - 50, height());
    if (!isImage()) {
        const QRectF end(width() - 16, (height() - 16) / 2.0, 16, 16);
        if (isOpening()) {
            // The ring is made at the first paint that needs it and found again by its object
            // name, so later paints reuse one spinner. It is hidden, not deleted, once the wait is
            // over.
            Qv2Spinner* ring = findChild<Qv2Spinner*>(QStringLiteral("openRing"));
            if (!ring) {
                ring = new Qv2Spinner(15, 2, this);
                ring->setObjectName(QStringLiteral("openRing"));
                ring->setColor(labReferralCardGreen());
            }
            const QRectF placed = rtl ? QRectF(0, end.top(), 15, 15) : end;
            ring->move(placed.topLeft().toPoint());
            ring->show();
        } else {
            if (auto* ring = findChild<Qv2Spinner*>(QStringLiteral("openRing")))
                ring->hide();
            const QRectF placed = rtl ? QRectF(0, end.top(), 16, 16) : end;
            paintIcon(p, QStringLiteral("square-arrow-out-up-right|external-link"), placed, lit ? labReferralCardGreen() : pal.muted());
        }
        text.setRight(width() - 24);
    }
    if (rtl)
        text = QRectF(width() - text.right(), 0, text.width(), height());
    const TextStyle style = qv2Text(this, {.size = 12, .weight = weight::semibold, .color = lit ? labReferralCardGreen() : pal.muted()});
    p.setFont(style.font(font()));
    p.setPen(*style.color);
    const QString shown = QFontMetricsF(p.font()).elidedText(attachment_.fileName, Qt::ElideRight, text.width());
    // Leading alignment: the painter mirrors it in right-to-left.
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

// ---- LabReferralCard

LabReferralCard::LabReferralCard(LabReferral referral, bool busy, bool readOnly, Actions actions,
                                 AttachmentViewerDeps deps, const Clock& clock, QWidget* parent)
    : ReferralCardFrame(actions.onRefresh, actions.onRevoke, parent), referral_(std::move(referral)), busy_(busy),
      readOnly_(readOnly), actions_(std::move(actions)), deps_(std::move(deps)),
      links_(std::make_shared<LabAttachmentLinks>(clock, actions_.resolveAttachmentUrl))
{
    // The frame receives its callbacks from actions before that is moved into actions_. links_ is
    // then built from actions_, so actions_ must stay declared ahead of it.
    setObjectName(QStringLiteral("LabReferralCard"));
    rebuild();
}

void LabReferralCard::setReferral(LabReferral referral, bool busy, bool readOnly)
{
    // The builders read these members, so all three are set before the rebuild. links_ is left
    // alone, which lets rows built later start from links already fetched.
    referral_ = std::move(referral);
    busy_ = busy;
    readOnly_ = readOnly;
    rebuild();
}

bool LabReferralCard::isHighlighted() const
{
    // An urgent referral stands out until it is revoked or has expired; one with results added
    // still does.
    return referral_.urgency == LabReferralUrgency::urgent && referral_.status != LabReferralStatus::revoked &&
           referral_.status != LabReferralStatus::expired;
}

double LabReferralCard::cardOpacity() const { return referral_.status == LabReferralStatus::revoked ? 0.72 : 1.0; }

void LabReferralCard::releaseKept()
{
    // File rows already shown keep their own link and state.
    kept_ = rows_;
    // A widget is deleted with its parent, so the rows are detached before the old body goes. From
    // here kept_ tracks them until buildExpanded takes them back or afterRebuild deletes them.
    for (LabAttachmentRow* row : std::as_const(kept_))
        row->setParent(nullptr);
    rows_.clear();
}

void LabReferralCard::clearParts()
{
    // Forgets the labels and chips without deleting them, as they belong to their parent widgets.
    // chipTexts, moreChip and the other readers would otherwise follow pointers into the old body.
    chips_.clear();
    labNotes_.clear();
    more_ = note_ = noResults_ = nullptr;
}

void LabReferralCard::afterRebuild()
{
    // What the builders did not take is no longer shown: files missing from the new data, or all
    // rows when the card is collapsed. Deletion waits for the event loop, so a row whose own event
    // led here is not destroyed in the middle of handling it.
    for (LabAttachmentRow* gone : std::as_const(kept_))
        gone->deleteLater();
    kept_.clear();
}

void LabReferralCard::buildHeader(QVBoxLayout* column)
{
    const AppLocalizations& l10n = labReferralCardTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    // Results turn the hint bold and coloured; expiry colours it without bold, and the other
    // states leave it plain.
    const bool results = referral_.status == LabReferralStatus::resultsAdded;
    addHeader(column,
              {.icon = QStringLiteral("flask-conical"),
               .name = referral_.labName,
               .nameObject = QStringLiteral("labName"),
               .badge = new LabStatusBadge(referral_.status, referral_.statusAsSent),
               .urgency = new LabUrgencyTag(referral_.urgency, referral_.urgencyAsSent),
               .meta = {l10n.labMetaSent() +
                            DateTimeLocalization::toLocalized(referral_.createdAt, locale(), u"MMMd"),
                        (referral_.status == LabReferralStatus::expired ? l10n.labMetaExpired() : l10n.labMetaExpires()) +
                            DateTimeLocalization::toLocalized(referral_.expiresAt, locale(), u"MMMd")},
               .hint = labStatusHint(l10n, referral_.status),
               .tone = labStatusToneColors(referral_.status, pal.isDark()),
               .hintBold = results,
               .hintToned = results || referral_.status == LabReferralStatus::expired});
}

QWidget* LabReferralCard::testChip(const LabReferralLineItem& line, QWidget* parent)
{
    const AppLocalizations& l10n = labReferralCardTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    const bool custom = !line.labTestId.has_value();
    const QString name = line.testName;
    const QString word = l10n.labCustomTest();
    const TextStyle nameStyle = qv2Text(this, {.size = 12, .weight = weight::bold, .color = &Qv2Palette::heading});
    const TextStyle wordStyle = qv2Text(this, {.size = 9, .weight = weight::bold, .color = &Qv2Palette::mutedLight, .letterSpacing = 0.3});
    RowPieces pieces{RowPiece::icon(QStringLiteral("flask-conical"), 13, pal.mutedLight()), RowPiece::gap(6),
                     RowPiece::text(name, nameStyle)};
    if (custom) {
        pieces.push_back(RowPiece::gap(5));
        pieces.push_back(RowPiece::text(word, wordStyle));
    }
    const QSizeF size = measureRow(this, pieces);
    // The 20 covers the inset of 10 on both sides. A content width of 141.2 rounds up to 142 and
    // gives a chip of 162; content of 310 would need 330 and is held at 320.
    const int width = qMin(int(std::ceil(size.width())) + 20, 320);
    const QColor fill = pal.card(), border = pal.cardBorder();
    auto* chip = new Qv2Figure({width, 28}, [this, pieces, fill, border](QPainter& p, const QRect& r) {
        paintBox(p, QRectF(r), 7, fill, border);
        // Keeps a row too long for the 320 limit from being painted across the chip's border.
        p.setClipRect(QRectF(r).adjusted(8, 0, -8, 0));
        paintRow(p, this, QRectF(r).adjusted(10, 0, -10, 0), pieces, false);
    }, parent);
    // The chip is painted and has no text to read back, so its object name carries the name for
    // chipTexts.
    chip->setObjectName(custom ? name + QStringLiteral(" *") : name);
    chip->setToolTip(custom ? l10n.labCustomTestTooltip() : name);
    if (custom)
        chip->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    chips_.append(chip);
    return chip;
}

void LabReferralCard::buildCollapsed(QVBoxLayout* column)
{
    const QList<LabReferralLineItem>& lines = referral_.lineItems;
    if (lines.isEmpty()) {
        column->addSpacing(2);
        return;
    }
    column->addSpacing(11);
    auto* box = new QWidget(body());
    auto* wrap = new WrapLayout(6, box);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < qMin<qsizetype>(3, lines.size()); ++i)
        wrap->addWidget(testChip(lines[i], box));
    // Five tests give three chips and a count of 2, while three tests give no count chip. The
    // number is localized before it goes into the text.
    if (lines.size() > 3) {
        const Qv2Pill neutral = Qv2Palette::of(this).neutralChip();
        const QString count = StringLocalization::toLocalized(QString::number(lines.size() - 3), locale());
        more_ = styledLabel(labReferralCardTexts(this).labMoreTests(count), qv2Text(this, {.size = 12, .weight = weight::bold, .color = neutral.fg}), box, {.startEdge = true});
        more_->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:7px;padding:5px 9px;}").arg(neutral.bg.name(QColor::HexArgb)));
        wrap->addWidget(more_);
    }
    column->addWidget(box);
}

void LabReferralCard::buildExpanded(QVBoxLayout* column)
{
    const AppLocalizations& l10n = labReferralCardTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    column->addSpacing(13);
    if (!referral_.lineItems.isEmpty()) {
        auto* box = new QWidget(body());
        auto* wrap = new WrapLayout(6, box);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const LabReferralLineItem& line : referral_.lineItems)
            wrap->addWidget(testChip(line, box));
        column->addWidget(box);
    }
    // A missing note and one of blanks only both become empty here, so neither leaves an empty box
    // and doctorNote answers none.
    const QString notes = referral_.notes.value_or(QString()).trimmed();
    if (!notes.isEmpty()) {
        column->addSpacing(12);
        auto* noteBox = new QWidget(body());
        noteBox->setObjectName(QStringLiteral("doctorNote"));
        // The selector by object name keeps the background and border on the box itself; a bare
        // rule would reach the label inside too.
        noteBox->setStyleSheet(QStringLiteral("#doctorNote{background:%1;border:1px solid %2;border-radius:10px;}")
                                   .arg(pal.card().name(QColor::HexArgb), pal.cardBorder().name(QColor::HexArgb)));
        auto* noteRow = new QHBoxLayout(noteBox);
        noteRow->setContentsMargins(12, 10, 12, 10);
        noteRow->setSpacing(9);
        const QColor muted = pal.muted();
        noteRow->addWidget(new Qv2Figure({14, 14}, [muted](QPainter& p, const QRect& r) {
            paintIcon(p, QStringLiteral("sticky-note"), QRectF(r), muted);
        }, noteBox), 0, Qt::AlignTop);
        note_ = styledLabel(notes, qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = &Qv2Palette::text, .height = 1.5}), noteBox, {.wrap = true, .startEdge = true});
        noteRow->addWidget(note_, 1);
        column->addWidget(noteBox);
    }
    addRule(column);
    column->addWidget(sectionLabel(l10n.labResultsCaption()));
    column->addSpacing(10);
    if (!referral_.hasResults()) {
        noResults_ = styledLabel(l10n.labNoResults(), qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = &Qv2Palette::muted}), body(), {.wrap = true, .startEdge = true});
        column->addWidget(noResults_);
    } else {
        for (const LabNote& n : referral_.labNotes) {
            auto* noteRow = new QHBoxLayout;
            noteRow->setSpacing(8);
            const QColor muted = pal.muted();
            noteRow->addWidget(new Qv2Figure({14, 14}, [muted](QPainter& p, const QRect& r) {
                paintIcon(p, QStringLiteral("sticky-note"), QRectF(r), muted);
            }, body()), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(3);
            texts->addWidget(styledLabel(DateTimeLocalization::toLocalized(n.createdAt, locale(), u"MMMd"), qv2Text(this, {.size = 11, .weight = weight::semibold, .color = &Qv2Palette::mutedLight}), body(), {.startEdge = true}));
            QLabel* content = styledLabel(n.content, qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = &Qv2Palette::text, .height = 1.4}), body(), {.wrap = true, .startEdge = true});
            texts->addWidget(content);
            labNotes_.append(content);
            noteRow->addLayout(texts, 1);
            column->addLayout(noteRow);
            column->addSpacing(8);
        }
        for (const LabAttachment& file : referral_.labAttachments) {
            // take removes the row from kept_, so afterRebuild will not delete it. A file new to
            // the card, or one whose row was dropped while collapsed, gives null and gets a new
            // row.
            LabAttachmentRow* row = kept_.take(file.id);
            if (!row) {
                auto links = links_;
                const qint64 id = file.id;
                // The callback holds a share of the link cache, not the card, so a request still
                // running when the card is deleted keeps a valid cache.
                LabAttachmentRow::ResolveUrl resolve = [links, id](bool force) {
                    return LabAttachmentLinks::resolve(links, id, force);
                };
                row = new LabAttachmentRow(file, links_->cached(file.id), std::move(resolve), deps_, body());
            } else {
                row->setParent(body());
            }
            rows_.insert(file.id, row);
            // Qt hides a widget when its parent changes, so a row taken back has to be shown
            // again.
            row->show();
            column->addWidget(row);
            column->addSpacing(8);
        }
    }
    // A read-only card ends with the results and offers neither refresh nor cancel.
    if (readOnly_)
        return;
    addActions(column, {.busy = busy_,
                        .canRevoke = referral_.canRevoke(),
                        .refresh = l10n.labCardRefresh(),
                        .cancel = l10n.labCardCancel()});
}

QStringList LabReferralCard::chipTexts() const
{
    QStringList out;
    for (QWidget* c : chips_)
        out << c->objectName();
    return out;
}

// clearParts resets the pointer, and only a collapsed body with more than three tests sets it
// again.
std::optional<QString> LabReferralCard::moreChip() const { return more_ ? std::optional(more_->text()) : std::nullopt; }
std::optional<QString> LabReferralCard::doctorNote() const { return note_ ? std::optional(note_->text()) : std::nullopt; }

std::optional<QString> LabReferralCard::noResultsText() const
{
    return noResults_ ? std::optional(noResults_->text()) : std::nullopt;
}

QCoro::Task<bool> LabReferralCard::askCancelQuestion() { return showCancelLabReferralDialog(this); }

QCoro::Task<bool> showCancelLabReferralDialog(QWidget* context)
{
    // The texts are handed over as a function of the localizations, so the words follow the
    // language passed in when the dialog asks for them.
    return askDestructiveConfirm(context, [](const AppLocalizations& l10n) {
        return DestructiveConfirm::Texts{l10n.labCancelTitle(), l10n.labCancelBody(), l10n.labCancelKeep(),
                                         l10n.labCancelConfirm()};
    });
}

} // namespace orv
