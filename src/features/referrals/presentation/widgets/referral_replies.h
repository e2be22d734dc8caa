#pragma once
#include "features/patients/domain/entities/referral.h"
#include "features/referral_kit/presentation/entry/referral_kit_file_row.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace orv {

class CachedImageLoader;
class Qv2Spinner;

using ReplyImageLoader = ReferralPictureLoader;
// Thumbnails through the application's cached image loader.
ReplyImageLoader cachedReplyImages(CachedImageLoader& loader);

// One file of the receiving doctor's reply. It never keeps a lasting link:
// it asks the card for one when it needs it (a thumbnail may come from the
// card's cache, an open always asks the service).
class ReferralReplyFileRow final : public ReferralAnswerFileRow {
    Q_OBJECT
public:
    ReferralReplyFileRow(ReferralAttachment attachment, std::optional<QString> initialUrl, ResolveUrl resolveUrl,
                         ReplyImageLoader images, QWidget* parent = nullptr);

    const ReferralAttachment& attachment() const { return attachment_; }
    // The second line: the red retry text after a failure, else the author.
    QString secondLine() const;
    QSize sizeHint() const override { return {260, 44}; }

    // A tap on the row: a fresh link, then the file's viewer or handler.
    void open();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void openRow() override { open(); }
    void trace(Trace what) override;

private:
    QCoro::Task<> openFile();

    ReferralAttachment attachment_;
    Qv2Spinner* openRing_;
};

// The replies of an expanded card: each note, then each file; or "No
// replies yet.". File rows are keyed by the file's id and keep their own
// link and state while the list shows them.
class ReferralReplies final : public QWidget {
    Q_OBJECT
public:
    using CachedUrl = std::function<std::optional<QString>(qint64 attachmentId)>;
    using Resolve = std::function<QCoro::Task<std::optional<QString>>(qint64 attachmentId, bool force)>;

    ReferralReplies(CachedUrl cached, Resolve resolve, ReplyImageLoader images, QWidget* parent = nullptr);

    void setReferral(const Referral& referral);
    // The note rows' first lines (author and date) and contents.
    QStringList noteHeads() const;
    QStringList noteTexts() const;
    std::optional<QString> emptyText() const;
    QList<ReferralReplyFileRow*> fileRows() const;
    ReferralReplyFileRow* fileRow(qint64 attachmentId) const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void rebuild();

    CachedUrl cached_;
    Resolve resolve_;
    ReplyImageLoader images_;
    Referral referral_;
    QHash<qint64, ReferralReplyFileRow*> rows_;
    QList<qint64> order_;
    QList<QLabel*> heads_;
    QList<QLabel*> notes_;
    QLabel* empty_ = nullptr;
};

} // namespace orv
