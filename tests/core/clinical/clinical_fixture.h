#pragma once
#include "clinical_data/store_fixture.h"
#include "core/clinical/sync/clinical_http.h"
#include "core/network/http_types.h"
#include "support/virtual_time.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <functional>
#include <utility>

namespace orv::clinical::test {

// The engine's HTTP port as a script: every request is logged, answered by
// the handler (which may throw, as a lost connection does) and, while held,
// kept back until released.
class ScriptedHttp final : public ClinicalHttp {
public:
    using Headers = QList<std::pair<QString, QString>>;

    // Has no default, unlike onPost, so it must be set before the first get(): calling an empty
    // std::function throws.
    std::function<ClinicalHttpResponse(const QString& path, const Headers& headers)> onGet;
    std::function<ClinicalHttpResponse(const QString& path, const Json& body)> onPost = [](const QString&,
                                                                                            const Json&) {
        return ClinicalHttpResponse{201, Json::object(), {}};
    };
    QStringList getPaths;
    QList<Headers> getHeaders;
    QStringList postPaths;
    QList<Json> posts;
    std::vector<std::shared_ptr<CancelToken>> cancels;
    int inFlight = 0;
    int maxInFlight = 0;

    void hold()
    {
        // A started promise that is not finished keeps its future pending, which is what suspends
        // the requests.
        gate_ = std::make_shared<QPromise<void>>();
        gate_->start();
    }
    void release()
    {
        // The gate is emptied before it is finished, so later requests pass straight through and a
        // second release() does nothing.
        if (auto g = std::exchange(gate_, {}))
            g->finish();
    }

    QCoro::Task<ClinicalHttpResponse> get(QString path, Headers headers = {}) override
    {
        getPaths.append(path);
        getHeaders.append(headers);
        co_await held();
        co_return onGet(path, headers);
    }

    QCoro::Task<ClinicalHttpResponse> post(QString path, Json body, std::shared_ptr<CancelToken> cancel = {}) override
    {
        // A post without a token still adds an empty entry, which keeps cancels, postPaths and
        // posts aligned by index.
        cancels.push_back(std::move(cancel));
        postPaths.append(path);
        posts.append(body);
        co_await held();
        co_return onPost(path, body);
    }

private:
    QCoro::Task<> held()
    {
        // Counted before the wait, so requests kept back by the gate add to the peak of concurrent
        // ones.
        maxInFlight = std::max(maxInFlight, ++inFlight);
        if (gate_) {
            // A local copy of the future is awaited because release() clears gate_ while this
            // coroutine is suspended.
            QFuture<void> f = gate_->future();
            co_await f;
        }
        --inFlight;
    }

    std::shared_ptr<QPromise<void>> gate_;
};

inline ClinicalHttpResponse reply(int status, std::optional<Json> body = std::nullopt,
                                  QList<std::pair<QString, QString>> headers = {})
{
    return ClinicalHttpResponse{status, std::move(body), std::move(headers)};
}

inline void awaitFuture(QFuture<void> future)
{
    // The future is passed as a parameter and not captured: parameters live in the coroutine's
    // frame, whereas captures would belong to the temporary lambda.
    awaitOrThrow([](QFuture<void> f) -> QCoro::Task<> { co_await f; }(std::move(future)));
}

// A blueprint stage as the service sends it.
inline Json stageJson(const char* key, std::initializer_list<std::pair<const char*, int>> components)
{
    Json list = Json::array();
    for (const auto& [id, version] : components) {
        std::string property = id;
        // Cuts the version suffix, so "weight_v1" becomes "weight". Searching from the end keeps
        // an earlier "_v" in the name, and an id without one stays whole.
        property = property.substr(0, property.rfind("_v"));
        list.push_back(Json{{"component_id", id}, {"version", version}, {"property_key", property},
                            {"collection", "vitals"}, {"group_id", nullptr}});
    }
    return Json{{"stage", key}, {"label_en", std::string(key) + " en"}, {"label_ar", std::string(key) + " ar"},
                {"components", list}};
}

} // namespace orv::clinical::test
