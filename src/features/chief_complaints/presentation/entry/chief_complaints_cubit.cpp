/*
 * Keeps the full list in all_ and the typed text in query_, and emits the part of the list that
 * matches. Because both are kept, load and filter may come in either order.
 */
#include "features/chief_complaints/presentation/entry/chief_complaints_cubit.h"

#include <QPointer>

namespace orv {

ChiefComplaintsCubit::ChiefComplaintsCubit(std::shared_ptr<GetChiefComplaintsUseCase> getComplaints, QObject* parent)
    : Cubit(ChiefComplaintsLoading{}, parent), getComplaints_(std::move(getComplaints))
{
}

QCoro::Task<> ChiefComplaintsCubit::load()
{
    emitState(ChiefComplaintsLoading{});
    QPointer<ChiefComplaintsCubit> self(this);
    auto useCase = getComplaints_;
    auto result = co_await useCase->call();
    // After the await the cubit may be gone or closed, and then nothing may be stored or emitted.
    if (!self || isClosed())
        co_return;
    if (!result) {
        emitState(ChiefComplaintsError{});
        co_return;
    }
    // Stored before the emit, because applyFilter reads all_.
    all_ = std::move(*result);
    emitState(ChiefComplaintsLoaded{applyFilter()});
}

void ChiefComplaintsCubit::filter(const QString& text)
{
    // Normalised once to suit the lowercased names in applyFilter: " Head " becomes "head" and
    // finds "Headache".
    query_ = text.trimmed().toLower();
    if (std::holds_alternative<ChiefComplaintsLoaded>(state()))
        emitState(ChiefComplaintsLoaded{applyFilter()});
}

QList<ChiefComplaint> ChiefComplaintsCubit::applyFilter() const
{
    if (query_.isEmpty())
        return all_;
    QList<ChiefComplaint> out;
    for (const auto& c : all_) {
        if (c.nameEn.toLower().contains(query_) || c.nameAr.toLower().contains(query_))
            out.append(c);
    }
    return out;
}

} // namespace orv
