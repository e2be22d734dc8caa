#pragma once
#include "features/medicine/domain/entities/medicine.h"

#include "core/bloc/state_holder.h"
#include "core/time/timer_source.h"

#include <QList>
#include <QString>

#include <memory>
#include <variant>

namespace orv {

class SearchMedicinesUseCase;

struct MedicineSearchIdle {
    friend bool operator==(const MedicineSearchIdle&, const MedicineSearchIdle&) = default;
};
struct MedicineSearchLoading {
    friend bool operator==(const MedicineSearchLoading&, const MedicineSearchLoading&) = default;
};
struct MedicineSearchResults {
    // The trimmed text as typed (its digits not latinised).
    QString query;
    QList<Medicine> medicines;
    friend bool operator==(const MedicineSearchResults&, const MedicineSearchResults&) = default;
};
struct MedicineSearchError {
    friend bool operator==(const MedicineSearchError&, const MedicineSearchError&) = default;
};

using MedicineSearchState =
    std::variant<MedicineSearchIdle, MedicineSearchLoading, MedicineSearchResults, MedicineSearchError>;

// The search behind one drug-name field: three characters or more are
// searched 300 ms after the last edit; only the answer to the latest query
// is shown, and none after a clear or a too-short text.
class MedicineSearchCubit final : public Cubit<MedicineSearchState> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDebounce{300};
    static constexpr qsizetype kMinimumLength = 3;

    MedicineSearchCubit(std::shared_ptr<SearchMedicinesUseCase> search, TimerSource& timers,
                        QObject* parent = nullptr);
    ~MedicineSearchCubit() override;

    void queryChanged(const QString& text);
    void clear();

protected:
    void onClose() override;

private:
    QCoro::Task<> run(QString query, quint64 generation);

    std::shared_ptr<SearchMedicinesUseCase> search_;
    ScopedTimer debounce_;
    quint64 generation_ = 0;
};

} // namespace orv
