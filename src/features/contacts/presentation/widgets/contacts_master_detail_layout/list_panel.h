#pragma once
#include "features/contacts/domain/entities/contact.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace orv {

// The shown rows; a view builds only the rows in sight.
class ContactListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setContacts(QList<Contact> contacts);
    const Contact& contactAt(int row) const { return contacts_.at(row); }
    int rowOf(qint64 id) const;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(contacts_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Contact> contacts_;
};

// A row: the avatar, the name (one line, elided) and the specialty under it
// when there is one; the selected or hover tint behind.
class ContactRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setSelectedId(std::optional<qint64> id) { selected_ = id; }

private:
    std::optional<qint64> selected_;
};

// The list side: the search field, then the rows, the empty directory or
// "no match".
class ContactsListPanel : public QWidget {
    Q_OBJECT
public:
    explicit ContactsListPanel(QWidget* parent = nullptr);

    // The full list, the search text and the selected id; shows what passes.
    void show(const QList<Contact>& all, const QString& search, std::optional<qint64> selectedId);

    QLineEdit* searchField() const { return search_; }
    QListView* listView() const { return list_; }
    const ContactListModel* model() const { return model_; }
    // What the list area shows: "rows", "empty" or "noMatch".
    QString shownState() const;

Q_SIGNALS:
    void searchChanged(const QString& text);
    void contactClicked(qint64 id);

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();

    QLineEdit* search_;
    QStackedWidget* area_;
    QListView* list_;
    ContactListModel* model_;
    ContactRowDelegate* delegate_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptySubtitle_;
    QLabel* noMatch_;
};

} // namespace orv
