#pragma once
#include "features/lab_referrals/presentation/state/lab_test_search_state.h"

#include "core/bloc/state_holder.h"
#include "core/time/timer_source.h"

#include <QString>

#include <chrono>
#include <memory>

namespace orv {

class SearchLabTestsUseCase;

// The shared catalogue's search behind the composer's search field: two
// characters or more are searched 300 ms after the last change; only the
// answer to the latest query is used. No cache, no cancel.
class LabTestSearchCubit final : public Cubit<LabTestSearchState> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPause{300};
    // In UTF-16 code units.
    static constexpr qsizetype kMinimumLength = 2;

    LabTestSearchCubit(std::shared_ptr<SearchLabTestsUseCase> search, TimerSource& timers, QObject* parent = nullptr);
    ~LabTestSearchCubit() override;

    void queryChanged(const QString& text);
    void clear();

protected:
    void onClose() override;

private:
    void toIdle();
    QCoro::Task<> run(QString query, quint64 runNumber);

    std::shared_ptr<SearchLabTestsUseCase> search_;
    ScopedTimer pause_;
    quint64 runs_ = 0;
};

} // namespace orv
