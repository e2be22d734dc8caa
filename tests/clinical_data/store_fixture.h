#pragma once
#include "clinical_data/outbox/outbox_store.h"
#include "clinical_data/store/snapshot_store.h"
#include "core/db/await_or_throw.h"
#include "core/db/connection.h"
#include "core/db/database.h"
#include "core/platform/platform_info.h"

#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

namespace orv::clinical::test {

using orv::test::awaitOrThrow;

// Real database files under a temporary folder; support and cache folders
// are nested so that opening has to create them.
class StoreFixture : public ::testing::Test {
protected:
    StoreFixture()
    {
        platform.support = dir.filePath(QStringLiteral("support/Orvessa"));
        platform.cache = dir.filePath(QStringLiteral("cache/Orvessa"));
    }

    // Subscribes and collects every emission.
    template <typename T>
    struct Recorder {
        std::vector<T> values;
        int errors = 0;
        Subscription subscription;
    };
    template <typename T>
    std::unique_ptr<Recorder<T>> record(const Stream<T>& stream)
    {
        auto r = std::make_unique<Recorder<T>>();
        auto* raw = r.get();
        r->subscription = stream.listen([raw](const T& v) { raw->values.push_back(v); },
                                        [raw](std::exception_ptr) { ++raw->errors; });
        return r;
    }

    // Every job issued so far has run and delivered.
    static void settle(db::Database& db) { awaitOrThrow(db.read([](db::Connection&) {})); }

    // The file may grow by `pages` pages from now on: SQLite's page limit
    // stands for a full disk.
    static void limitGrowth(db::Database& db, int pages)
    {
        awaitOrThrow(db.read([pages](db::Connection& c) {
            auto count = c.query("PRAGMA page_count");
            count.step();
            const std::string pragma = "PRAGMA max_page_count = " + std::to_string(count.int64(0) + pages);
            c.executeScript(pragma.c_str());
        }));
    }

    QTemporaryDir dir;
    FixedPlatformInfo platform;
};

} // namespace orv::clinical::test
