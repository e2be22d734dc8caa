/*
 * Draws and drives the two kinds of file card in the attachments panel. A stored card works
 * through the callbacks of its source: one yields a download address, which is kept with its time
 * for later clicks, and the other deletes the file. Its opening and deleting flags hold off
 * further actions, and a single refresh step turns flags and thumbnail into visible widgets. A
 * pending card is built for one upload status and picks its controls then. Cards may be destroyed
 * during an await, so the stored card's coroutines check a QPointer before touching members again.
 */
#include "features/active_visit/presentation/widgets/attachments_panel/attachment_cards.h"

#include "features/active_visit/presentation/widgets/attachments_panel/attachment_dialogs.h"
#include "core/widgets/qv2_widgets/elided_label.h"

#include "core/attachments/attachment_image_viewer.h"
#include "core/attachments/attachment_kind.h"
#include "core/attachments/cached_network_image.h"
#include "core/attachments/open_attachment.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace orv {

namespace {

// Side in pixels of the leading square shared by icon, picture and thumbnail. The fixed offsets
// below are worked out for 36, as 9 + 18 + 9 for the icon and 8 + 20 + 8 for the spinner, so they
// have to change with it.
constexpr int kLeading = 36;
// A file's name on its card: one line cut at its end, presses going through.
constexpr LabelShape kFileName{.passClicks = true};

const AppLocalizations& attachmentCardsTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// Ignores case, so "Scan.PDF" counts as well.
bool isPdfName(const QString& name) { return name.toLower().endsWith(QLatin1String(".pdf")); }

// The image flag wins over the name, because the caller may have decided it with the help of the
// MIME type.
QString typeIcon(bool image, const QString& name)
{
    if (image)
        return QStringLiteral("image");
    return isPdfName(name) ? QStringLiteral("file-text") : QStringLiteral("paperclip");
}

// A rounded square in a pill's colours holding one icon.
class IconBox final : public QWidget {
public:
    IconBox(QString icon, bool blue, QWidget* parent) : QWidget(parent), icon_(std::move(icon)), blue_(blue)
    {
        setFixedSize(kLeading, kLeading);
        // Presses on the square reach the card underneath, so the card stays one click target.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette pal = Qv2Palette::of(this);
        const Qv2Pill pill = blue_ ? pal.pillBlue() : pal.neutralChip();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(rect()), 8, pill.bg);
        paintIcon(p, icon_, QRectF(9, 9, 18, 18), pill.fg);
    }

private:
    QString icon_;
    bool blue_;
};

// A local picture cropped into the leading square with rounded corners.
class LocalPicture final : public QWidget {
public:
    LocalPicture(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image))
    {
        setFixedSize(kLeading, kLeading);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        p.setClipPath(clip);
        // Scales until the shorter side fills the square; the longer side sticks out equally at
        // both ends and the clip cuts it off. A 108 by 72 picture becomes 54 by 36 and is drawn
        // from x = -9.
        const QSizeF scaled = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                           scaled.height()),
                    image_);
    }

private:
    QImage image_;
};

// The small green circular-arrow control of a failed upload.
class RetryAttachmentButton final : public Qv2Hover {
public:
    RetryAttachmentButton(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
    {
        setObjectName(QStringLiteral("retryAttachmentButton"));
        // The button shows only an icon, so the same phrase serves as its tooltip and as its name
        // for screen readers.
        const QString tip = attachmentCardsTexts(parent).visitRetryUpload();
        setToolTip(tip);
        setAccessibleName(tip);
        setOnTap(std::move(onTap));
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor green = QColor::fromRgba(brand::primary);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hovered())
            paintBox(p, QRectF(rect()), 6, withOpacity(green, 0.12));
        paintIcon(p, QStringLiteral("rotate-cw"), QRectF(3, 3, 14, 14), green);
    }
};

// Without a border colour the palette's card border is used; a pending card passes the danger
// colour after a failed upload.
void paintCardFrame(QWidget* w, bool hovered, std::optional<QColor> border = std::nullopt)
{
    const Qv2Palette pal = Qv2Palette::of(w);
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the edge on pixel centres, where an antialiased 1 px outline stays
    // sharp and inside the widget.
    paintBox(p, QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, hovered ? pal.hover() : pal.card(),
             border.value_or(pal.cardBorder()));
}

} // namespace

QString attachmentDateText(const QDateTime& time, const QLocale& locale)
{
    return time.isValid() ? DateTimeLocalization::toLocalized(time, locale, u"d MMM yyyy") : QString();
}

DeleteAttachmentButton::DeleteAttachmentButton(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
{
    setObjectName(QStringLiteral("deleteAttachmentButton"));
    const QString tip = attachmentCardsTexts(parent).visitRemoveAttachment();
    setToolTip(tip);
    setAccessibleName(tip);
    setOnTap(std::move(onTap));
    setFixedSize(26, 26);
}

void DeleteAttachmentButton::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered())
        paintBox(p, QRectF(rect()), 7, pal.pillRed().bg);
    paintIcon(p, QStringLiteral("trash-2"), QRectF(6, 6, 14, 14), hovered() ? pal.danger() : pal.mutedLight());
}

// Builds the controls up front, both spinners included, and leaves it to refresh() to choose which
// of them show. Only the thumbnail is created later, once an address has arrived.
AttachmentCard::AttachmentCard(StoredAttachmentSource source, AttachmentCardServices services, QWidget* parent)
    : Qv2Hover(parent), source_(std::move(source)), services_(std::move(services))
{
    setOnTap([this] { open(); });
    setTapCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);

    // Icon, spinner and thumbnail lie on top of each other in this fixed-size holder, so swapping
    // them never shifts the name and date.
    leading_ = new QWidget(this);
    leading_->setFixedSize(kLeading, kLeading);
    leading_->setAttribute(Qt::WA_TransparentForMouseEvents);
    const bool image = isImage();
    iconBox_ = new IconBox(typeIcon(image, source_.fileName), image, leading_);
    openSpinner_ = new Qv2Spinner(20, 2, leading_);
    openSpinner_->setColor(QColor::fromRgba(brand::primary));
    openSpinner_->setGeometry(8, 8, 20, 20);
    openSpinner_->hide();
    row->addWidget(leading_, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    name_ = elidedLabel(source_.fileName, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = &Qv2Palette::text}), this, kFileName);
    name_->setObjectName(QStringLiteral("attachmentName"));
    date_ = styledLabel(attachmentDateText(source_.createdAt, locale()),
                        qv2Text(this, {.size = 11, .color = &Qv2Palette::muted}), this,
                        {.startEdge = true, .passClicks = true});
    date_->setObjectName(QStringLiteral("attachmentDate"));
    text->addWidget(name_);
    text->addWidget(date_);
    row->addLayout(text, 1);

    delete_ = new DeleteAttachmentButton([this] { confirmAndDelete(); }, this);
    // Hovering the trash control is tracked apart from hovering the card: paintEvent() drops the
    // card's hover fill meanwhile, so only the control under the pointer is highlighted.
    connect(delete_, &Qv2Hover::hoverStateChanged, this, [this](bool hovered, bool) {
        deleteHovered_ = hovered;
        update();
    });
    deleteSpinner_ = new Qv2Spinner(16, 2, this);
    deleteSpinner_->setColor(Qv2Palette::of(this).danger());
    // Takes the same 26 px as the delete button it replaces, so the text column keeps its width
    // when a deletion starts.
    deleteSpinner_->setFixedSize(26, 26);
    row->addWidget(delete_, 0, Qt::AlignVCenter);
    row->addWidget(deleteSpinner_, 0, Qt::AlignVCenter);
    setFixedHeight(52);
    refresh();
    // A QCoro task starts at once and runs on after its task object is dropped, so the constructor
    // does not wait for the thumbnail.
    if (image)
        askThumbnail();
}

bool AttachmentCard::isImage() const { return isImageAttachment(source_.fileName, source_.mimeType); }

// Updates the texts and the delete control in place. The leading icon and thumbnail are left as
// built, and an operation already awaiting goes on with the callback it copied from the old
// source.
void AttachmentCard::setSource(StoredAttachmentSource source)
{
    source_ = std::move(source);
    // The member is declared as a plain QLabel; this unchecked cast holds only while the
    // constructor creates it with elidedLabel().
    static_cast<ElidedLabel*>(name_)->setFullText(source_.fileName);
    date_->setText(attachmentDateText(source_.createdAt, locale()));
    refresh();
}

// Maps the flags to visible widgets, so a change of opening_, deleting_, thumbnail_ or source_ has
// to be followed by a call. The leading square shows exactly one of spinner, thumbnail and type
// icon. The trash control and its spinner take turns, and neither appears without a remove
// callback.
void AttachmentCard::refresh()
{
    const bool canDelete = static_cast<bool>(source_.remove);
    delete_->setVisible(canDelete && !deleting_);
    deleteSpinner_->setVisible(canDelete && deleting_);
    openSpinner_->setVisible(opening_);
    const bool picture = thumbnail_ && !opening_;
    if (thumbnail_)
        thumbnail_->setVisible(picture);
    iconBox_->setVisible(!opening_ && !picture);
    if (opening_)
        openSpinner_->raise();
}

// Without a clock the age of an address cannot be told, so it counts as stale and each opening
// resolves a new one.
bool AttachmentCard::hasFreshAddress() const
{
    if (!address_ || !services_.clock)
        return false;
    // Twelve minutes are 720000 ms and the comparison is strict: an address is reused at 719999 ms
    // and resolved again at 720000.
    return addressTime_.msecsTo(services_.clock->now()) < std::chrono::milliseconds(kAddressLifetime).count();
}

void AttachmentCard::keep(const QString& address)
{
    address_ = address;
    addressTime_ = services_.clock ? services_.clock->now() : QDateTime();
}

// Resolves an address for the picture and keeps it, so a click soon afterwards can open the file
// without a second request. If no address comes back, the type icon stays.
QCoro::Task<> AttachmentCard::askThumbnail()
{
    if (!source_.resolve)
        co_return;
    QPointer<AttachmentCard> self(this);
    // Works on a copy, because setSource() or the card's destruction can replace the member during
    // the await. If the callback is a lambda coroutine, its captures live in the function object
    // and must last until it completes.
    auto resolve = source_.resolve;
    const std::optional<QString> address = co_await resolve();
    if (!self || !address)
        co_return;
    // Kept before the image loader is checked, since opening the file uses the address even where
    // no thumbnail can be shown.
    keep(*address);
    if (!services_.images || thumbnail_)
        co_return;
    const bool blue = true;
    thumbnail_ = new CachedNetworkImage(services_.images, QSize(kLeading, kLeading), 8, leading_);
    thumbnail_->setObjectName(QStringLiteral("attachmentThumbnail"));
    thumbnail_->setPlaceholder(new IconBox(typeIcon(true, source_.fileName), blue, nullptr));
    thumbnail_->setErrorView(new IconBox(typeIcon(true, source_.fileName), blue, nullptr));
    thumbnail_->setUrl(QUrl(*address));
    refresh();
}

// Serves as the card's tap handler; clicks are ignored while an address is being requested or the
// file is being deleted.
void AttachmentCard::open()
{
    if (opening_ || deleting_)
        return;
    openNow();
}

// With a fresh address the file opens straight away and no spinner appears. Otherwise a new
// address is requested first; if that fails, the stored one is left as it was and the user gets a
// message.
QCoro::Task<> AttachmentCard::openNow()
{
    QPointer<AttachmentCard> self(this);
    if (!hasFreshAddress()) {
        if (!source_.resolve)
            co_return;
        opening_ = true;
        refresh();
        auto resolve = source_.resolve;
        const std::optional<QString> fresh = co_await resolve();
        if (!self)
            co_return;
        // Cleared on success and failure alike, so the card accepts clicks again.
        opening_ = false;
        if (fresh)
            keep(*fresh);
        refresh();
        if (!fresh) {
            AppSnackbar::error(this, attachmentCardsTexts(this).visitAttachmentOpenFailed());
            co_return;
        }
    }
    // An address is present at this point: either the kept one was fresh or keep() has just stored
    // a new one. The values are copied into the coroutine, because the card may be destroyed while
    // the file is opening.
    const QString address = *address_;
    const QString name = source_.fileName;
    const QString mime = source_.mimeType;
    auto opening = openAttachmentUrl(this, name, mime, address, services_.viewer);
    co_await opening;
}

void AttachmentCard::confirmAndDelete()
{
    if (deleting_ || opening_ || !source_.remove)
        return;
    deleteNow();
}

QCoro::Task<> AttachmentCard::deleteNow()
{
    QPointer<AttachmentCard> self(this);
    const QString name = source_.fileName;
    const bool yes = co_await confirmAttachmentDeletion(this, name);
    // Checked again after the dialog: while it was open the card may have been destroyed,
    // setSource() may have withdrawn the deletion, or another deletion may have begun.
    if (!self || !yes || !source_.remove || deleting_)
        co_return;
    deleting_ = true;
    refresh();
    auto remove = source_.remove;
    const bool done = co_await remove();
    // On success deleting_ stays true, so the card keeps its spinner and takes no further open or
    // delete for as long as it exists. Only a failure brings the trash control back.
    if (!self || done)
        co_return;
    deleting_ = false;
    refresh();
    AppSnackbar::error(this, attachmentCardsTexts(this).visitAttachmentDeleteFailed());
}

void AttachmentCard::paintEvent(QPaintEvent*) { paintCardFrame(this, hovered() && !deleteHovered_); }

// Chooses the controls once from the status: queued and uploading files get a spinner, failed ones
// a retry button, and queued and failed ones a delete button. There is no setter for the file, so
// a new status needs a new card.
PendingAttachmentCard::PendingAttachmentCard(PendingAttachment file, std::function<void(QString)> remove,
                                             std::function<void(QString)> retry, AttachmentViewerDeps viewer,
                                             QWidget* parent)
    : Qv2Hover(parent), file_(std::move(file)), remove_(std::move(remove)), retryAction_(std::move(retry)),
      viewer_(std::move(viewer))
{
    setObjectName(QStringLiteral("PendingAttachmentCard"));
    setOnTap([this] { open(); });
    setTapCursor(Qt::PointingHandCursor);
    const auto& l = attachmentCardsTexts(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);

    QWidget* leading = nullptr;
    if (isImageAttachment(file_.fileName)) {
        QImageReader reader(file_.path);
        // Applies the orientation stored in the file, so a photo taken upright is not shown on its
        // side.
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        // Decodes close to display size instead of holding the full picture: 4000 by 3000 is read
        // as 144 by 108, three times the 36 px square on the shorter side. The size is the one
        // before rotation, which does no harm because the target is square. If it cannot be
        // determined, the picture is read unscaled.
        if (full.isValid())
            reader.setScaledSize(full.scaled(QSize(kLeading * 3, kLeading * 3), Qt::KeepAspectRatioByExpanding));
        const QImage image = reader.read();
        if (!image.isNull()) {
            picture_ = new LocalPicture(image, this);
            picture_->setObjectName(QStringLiteral("pendingPicture"));
            leading = picture_;
        }
    }
    // Reached by files that are not images and by pictures that could not be decoded.
    if (!leading)
        leading = new IconBox(isPdfName(file_.fileName) ? QStringLiteral("file-text") : QStringLiteral("paperclip"), false,
                              this);
    row->addWidget(leading, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* name = elidedLabel(file_.fileName, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = &Qv2Palette::text}), this, kFileName);
    name->setObjectName(QStringLiteral("attachmentName"));
    text->addWidget(name);
    const bool failed = file_.status == AttachmentUploadStatus::failed;
    const QString status = file_.status == AttachmentUploadStatus::queued ? l.visitWaitingToUpload()
        : file_.status == AttachmentUploadStatus::uploading               ? l.visitUploading()
                                                                          : l.visitUploadFailed();
    status_ = styledLabel(status,
                          qv2Text(this, {.size = 11, .color = failed ? &Qv2Palette::danger : &Qv2Palette::muted}),
                          this, {.startEdge = true, .passClicks = true});
    status_->setObjectName(QStringLiteral("pendingStatus"));
    text->addWidget(status_);
    row->addLayout(text, 1);

    const QString key = file_.key;
    if (file_.status != AttachmentUploadStatus::failed) {
        auto* spinner = new Qv2Spinner(14, 2, this);
        spinner->setColor(QColor::fromRgba(brand::primary));
        spinner_ = spinner;
        row->addWidget(spinner, 0, Qt::AlignVCenter);
    } else {
        // With an empty retry callback a press does nothing, where calling it would throw
        // std::bad_function_call.
        retry_ = new RetryAttachmentButton([this, key] { if (retryAction_) retryAction_(key); }, this);
        row->addWidget(retry_, 0, Qt::AlignVCenter);
    }
    // An upload in flight cannot be taken back.
    if (file_.status != AttachmentUploadStatus::uploading) {
        delete_ = new DeleteAttachmentButton([this] { confirmAndRemove(); }, this);
        row->addWidget(delete_, 0, Qt::AlignVCenter);
    }
    setFixedHeight(52);
}

// A file that is still pending has only its local path to open from: pictures are shown from
// there, and other files bring up a notice that they open after the upload.
void PendingAttachmentCard::open()
{
    if (isImageAttachment(file_.fileName)) {
        AttachmentImageViewer::open(this, QUrl::fromLocalFile(file_.path), viewer_);
        return;
    }
    AppSnackbar::info(this, attachmentCardsTexts(this).visitOpensAfterUpload());
}

void PendingAttachmentCard::confirmAndRemove() { removeNow(); }

// Callback, key and name are copied before the await and nothing of the card is used afterwards. A
// confirmed removal therefore still goes through if the card has been replaced while the dialog
// was open.
QCoro::Task<> PendingAttachmentCard::removeNow()
{
    QPointer<PendingAttachmentCard> self(this);
    const QString name = file_.fileName;
    const QString key = file_.key;
    auto remove = remove_;
    const bool yes = co_await confirmAttachmentDeletion(this, name);
    if (yes && remove)
        remove(key);
}

void PendingAttachmentCard::paintEvent(QPaintEvent*)
{
    const bool failed = file_.status == AttachmentUploadStatus::failed;
    paintCardFrame(this, hovered(), failed ? std::optional<QColor>(Qv2Palette::of(this).danger()) : std::nullopt);
}

} // namespace orv
