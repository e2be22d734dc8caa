#pragma once
#include "core/async/subscription.h"
#include "features/chief_complaints/presentation/entry/chief_complaints_cubit.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace orv {

class SuggestionChip;

// Under the complaint editor: a spinner while the clinic's complaints load,
// an error with Retry, nothing for no match, else the matching complaints
// as chips; a tap hands the shown name to `onPick`.
class ChiefComplaintSuggestions : public QWidget {
    Q_OBJECT
public:
    ChiefComplaintSuggestions(ChiefComplaintsCubit& cubit, std::function<void(const QString&)> onPick,
                              QWidget* parent = nullptr);

    // The names the chips show, in order.
    QStringList shownNames() const;
    QWidget* retryButton() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();

    QPointer<ChiefComplaintsCubit> cubit_;
    std::function<void(const QString&)> onPick_;
    QWidget* body_ = nullptr;
    QList<SuggestionChip*> chips_;
};

} // namespace orv
