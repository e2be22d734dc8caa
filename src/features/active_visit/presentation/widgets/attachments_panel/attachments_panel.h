#pragma once
#include "features/active_visit/presentation/widgets/attachments_panel/attachment_cards.h"
#include "features/active_visit/presentation/state/patient_document_grouping.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace orv {

class Qv2SectionHeader;
class VisitFilterDropdown;

// What the page hands the panel: its data and, live, every action; in a
// past visit only the address resolver.
struct AttachmentsPanelInputs {
    QList<Visit> visits;
    QList<PatientAttachment> documents;
    std::optional<qint64> selectedVisitId;
    std::optional<qint64> currentVisitId;
    QList<VisitAttachment> currentFiles;
    QList<PendingAttachment> pending;
    std::function<void()> add;
    std::function<void(QString)> removePending;
    std::function<void(QString)> retry;
    std::function<QCoro::Task<std::optional<QString>>(qint64 visitId, qint64 attachmentId)> resolve;
    std::function<QCoro::Task<bool>(qint64 visitId, qint64 attachmentId)> remove;
};

// The page's own operations on patient documents, beside the cards' services.
struct AttachmentsPanelServices {
    AttachmentCardServices cards;
    std::function<QCoro::Task<std::optional<QString>>(QString uuid)> resolveDocument;
    std::function<QCoro::Task<bool>(QString uuid)> deleteDocument;
};

// The files of one visit, or of all visits, with the patient documents
// shown beside them; the visit filter, the add button and the pending files
// of the open visit. Cards keep their identity by key across updates.
class AttachmentsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kAllVisits = -1;

    AttachmentsPanel(AttachmentsPanelInputs inputs, AttachmentsPanelServices services, QWidget* parent = nullptr);

    // A different selected visit shows that visit and leaves all visits.
    void setInputs(AttachmentsPanelInputs inputs);
    // kAllVisits or a visit id, as the filter's menu chooses.
    void chooseFilter(qint64 value);

    bool editable() const;
    bool allGroupsMode() const;
    bool showAll() const { return showAll_; }
    std::optional<qint64> filterVisitId() const { return filterVisitId_; }
    qint64 filterValue() const;
    int count() const;

    Qv2SectionHeader* header() const { return header_; }
    QWidget* addButton() const { return add_; }
    VisitFilterDropdown* filter() const { return filter_; }
    // The listed widgets in order (cards, headers, the empty note).
    QList<QWidget*> listed() const;
    // The card of a key ("7", "all-7", "pdoc-3"), if listed.
    AttachmentCard* card(const QString& key) const { return keyed_.value(key); }
    QList<PendingAttachmentCard*> pendingCards() const;

    // "Current visit", the trimmed title, or the creation date.
    QString visitTitle(const Visit& visit) const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void rebuild();
    QList<VisitAttachment> attachmentsOf(const Visit& visit) const;
    std::optional<Visit> visitById(std::optional<qint64> id) const;
    QList<Visit> visitsNewestFirst() const;
    AttachmentCard* fileCard(const QString& key, const VisitAttachment& file, qint64 visitId, bool canDelete);
    AttachmentCard* documentCard(const PatientAttachment& doc, bool canDelete);
    void place(QWidget* w, bool gap);
    QWidget* groupHeader(const QString& title, const QString& second);

    AttachmentsPanelInputs inputs_;
    AttachmentsPanelServices services_;
    bool showAll_ = false;
    std::optional<qint64> filterVisitId_;
    Qv2SectionHeader* header_ = nullptr;
    VisitFilterDropdown* filter_ = nullptr;
    QWidget* add_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QHash<QString, AttachmentCard*> keyed_;
    // Cards reused by key while the list is rebuilt.
    QHash<QString, AttachmentCard*> spare_;
};

// The visit filter: the chosen option's title on up to two lines and a
// chevron; a click opens the menu of "All visits" and every visit.
class VisitFilterDropdown : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString title;
        qint64 value = 0;
        QString subtitle;
    };
    VisitFilterDropdown(std::function<void(qint64)> onSelected, QWidget* parent = nullptr);
    void setOptions(QList<Option> options, qint64 selected);
    const QList<Option>& options() const { return options_; }
    qint64 selected() const { return selected_; }
    QString shownTitle() const;
    // The pop-up menu under the field; open while shown.
    QWidget* openMenu();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    std::function<void(qint64)> onSelected_;
    QList<Option> options_;
    qint64 selected_ = AttachmentsPanel::kAllVisits;
    bool hovered_ = false;
    QPointer<QWidget> menu_;
};

} // namespace orv
