#pragma once
#include "features/contacts/domain/entities/contact.h"
#include "features/contacts/presentation/state/contacts_state.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

namespace orv {

class ContactButton;
class ContactsBloc;
class ContactsListPanel;
class ContactsLoadingCard;
class UrlLauncher;

enum class ContactsDetailMode { empty, view, add, edit };

// What the page keeps of its own, across the holder's states and reloads.
struct ContactsPageState {
    std::optional<qint64> selectedId;
    ContactsDetailMode mode = ContactsDetailMode::empty;
    std::optional<Contact> editing;
    QString search;
};

// The page state after a change succeeded: a created contact (first in the
// new list) is selected, an update keeps the selection, a delete clears it.
ContactsPageState afterMutation(ContactsPageState state, ContactsMutationType type, const QList<Contact>& contacts);

// The contacts page below its state holder: header, then the loading card,
// the error state or the master-detail card with the floating add button.
class ContactsMasterDetailLayout : public QWidget {
    Q_OBJECT
public:
    ContactsMasterDetailLayout(ContactsBloc& bloc, UrlLauncher& launcher, std::function<void()> onBack,
                               QWidget* parent = nullptr);

    const ContactsPageState& pageState() const { return page_; }
    ContactsListPanel* listPanel() const { return list_; }
    ContactButton* addButton() const { return add_; }
    // The widget on the detail side: the form, the detail view or the prompt.
    QWidget* detail() const { return detail_; }
    // "loading", "error" or "card".
    QString bodyState() const;

    void selectContact(qint64 id);
    void startAdd();
    void startEdit(const Contact& contact);
    void cancelForm();
    void confirmDelete(const Contact& contact);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;

private:
    void onBlocState();
    void refresh();
    void refreshDetail();
    void applyMetrics();
    void placeAddButton();

    ContactsBloc* bloc_;
    UrlLauncher* launcher_;
    ContactsPageState page_;
    QString detailKey_;

    QWidget* content_;
    QWidget* header_;
    QLabel* title_;
    QStackedWidget* body_;
    ContactsLoadingCard* loading_;
    QWidget* errorHost_;
    QWidget* error_ = nullptr;
    QWidget* card_;
    ContactsListPanel* list_;
    QWidget* divider_;
    QWidget* detailHost_;
    QWidget* detail_ = nullptr;
    ContactButton* add_;
};

} // namespace orv
