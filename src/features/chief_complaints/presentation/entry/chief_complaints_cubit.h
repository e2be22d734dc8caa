#pragma once
#include "core/bloc/state_holder.h"
#include "features/chief_complaints/domain/usecases/get_chief_complaints_use_case.h"

#include <memory>
#include <variant>

namespace orv {

struct ChiefComplaintsLoading {
    friend bool operator==(const ChiefComplaintsLoading&, const ChiefComplaintsLoading&) = default;
};
struct ChiefComplaintsLoaded {
    QList<ChiefComplaint> complaints; // filtered, in the service's order
    friend bool operator==(const ChiefComplaintsLoaded&, const ChiefComplaintsLoaded&) = default;
};
struct ChiefComplaintsError {
    friend bool operator==(const ChiefComplaintsError&, const ChiefComplaintsError&) = default;
};
using ChiefComplaintsState = std::variant<ChiefComplaintsLoading, ChiefComplaintsLoaded, ChiefComplaintsError>;

// The complaint editor's suggestions: the clinic's list filtered by what
// has been typed. Typing while the list loads only keeps the query.
class ChiefComplaintsCubit : public Cubit<ChiefComplaintsState> {
    Q_OBJECT
public:
    explicit ChiefComplaintsCubit(std::shared_ptr<GetChiefComplaintsUseCase> getComplaints, QObject* parent = nullptr);

    QCoro::Task<> load();
    void filter(const QString& text);
    const QString& query() const { return query_; }

private:
    QList<ChiefComplaint> applyFilter() const;

    std::shared_ptr<GetChiefComplaintsUseCase> getComplaints_;
    QList<ChiefComplaint> all_;
    QString query_;
};

} // namespace orv
