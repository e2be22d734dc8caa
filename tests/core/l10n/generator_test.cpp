/*
 * Runs the catalogue generator as a separate process on small JSON files and judges it by its exit
 * code and error output. The helper generate writes the inputs to a temporary directory, passes
 * their paths after the output option and waits for the end. Accepted input must exit with 0;
 * refused input must exit with another code and name the file and the cause, so that a translator
 * can find the entry. The generated output itself is not inspected.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Run {
    int exitCode = -1;
    QString errors;
};

// Runs the catalogue generator over the given files (name, content).
Run generate(const std::vector<std::pair<QString, QByteArray>>& files)
{
    // The directory and the generated output are deleted on return, so only the exit code and the
    // error text outlive the call.
    QTemporaryDir dir;
    QStringList args{QStringLiteral("--out"), dir.filePath(QStringLiteral("out"))};
    for (const auto& [name, content] : files) {
        // The file object ends with each pass of the loop, which flushes and closes it; the tool
        // therefore finds complete files when it starts.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        args << f.fileName();
    }
    QProcess tool;
    tool.start(QStringLiteral(ORV_L10N_GEN), args);
    // Also false if the tool could not be started, not only after 30 seconds without an end.
    EXPECT_TRUE(tool.waitForFinished(30000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
}

TEST(CatalogueGenerator, AcceptsEveryParamTypeAndNestedCounts)
{
    // Covers a message without params and the types String, num and int. The last entry is plural
    // in h and holds a part that is plural in m; its Arabic two form uses neither {h} nor {mins},
    // so a form may leave params out.
    const auto run = generate({{QStringLiteral("good.json"), R"({"messages": [
        {"key": "retry", "en": "Try again", "ar": "حاول مجدداً"},
        {"key": "helloName", "params": [{"name": "name", "type": "String"}], "en": "Hello {name}", "ar": "مرحباً {name}"},
        {"key": "dose", "params": [{"name": "amount", "type": "num"}], "en": "{amount} ml", "ar": "{amount} مل"},
        {"key": "waited", "params": [{"name": "h", "type": "int"}, {"name": "m", "type": "int"}], "plural": "h",
         "parts": {"mins": {"plural": "m", "en": {"one": "1 minute", "other": "{m} minutes"}, "ar": {"other": "{m} دقيقة"}}},
         "en": {"one": "1 hour {mins}", "other": "{h} hours {mins}"}, "ar": {"two": "ساعتان", "other": "{h} ساعة و{mins}"}}
    ]})"}});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
}

TEST(CatalogueGenerator, FailsNamingTheKeyAndFile)
{
    struct Case {
        QByteArray content;
        QStringList mentions;
    };
    // In order: a missing language, a placeholder that is no param, plural forms without other, a
    // plural over a String, a key that is a C++ keyword, an unknown param type, an unclosed brace,
    // plural forms without a plural param, and JSON cut off midway. The mentions are fragments, so
    // the rest of the wording may change freely.
    const Case cases[] = {
        {R"({"messages": [{"key": "greeting", "en": "Hi"}]})", {QStringLiteral("greeting"), QStringLiteral("\"ar\"")}},
        {R"({"messages": [{"key": "helloName", "params": [{"name": "name", "type": "String"}],
             "en": "Hello {nam}", "ar": "مرحباً {name}"}]})",
         {QStringLiteral("helloName"), QStringLiteral("{nam}")}},
        {R"({"messages": [{"key": "minutesAgo", "params": [{"name": "count", "type": "int"}], "plural": "count",
             "en": {"one": "1 minute ago", "other": "{count} minutes ago"}, "ar": {"one": "منذ دقيقة"}}]})",
         {QStringLiteral("minutesAgo"), QStringLiteral("other")}},
        {R"({"messages": [{"key": "minutesAgo", "params": [{"name": "count", "type": "String"}], "plural": "count",
             "en": {"other": "x"}, "ar": {"other": "x"}}]})",
         {QStringLiteral("minutesAgo"), QStringLiteral("not an int param")}},
        {R"({"messages": [{"key": "delete", "en": "Delete", "ar": "حذف"}]})", {QStringLiteral("delete")}},
        {R"({"messages": [{"key": "count", "params": [{"name": "n", "type": "long"}], "en": "{n}", "ar": "{n}"}]})",
         {QStringLiteral("count"), QStringLiteral("long")}},
        {R"({"messages": [{"key": "open", "en": "Open {", "ar": "فتح"}]})", {QStringLiteral("open")}},
        {R"({"messages": [{"key": "plain", "en": {"other": "x"}, "ar": "y"}]})", {QStringLiteral("plain")}},
        {R"({"messages": [ {"key": "broken", )", {QStringLiteral("not valid JSON")}},
    };
    for (const auto& c : cases) {
        const auto run = generate({{QStringLiteral("bad.json"), c.content}});
        EXPECT_NE(run.exitCode, 0) << c.content.toStdString();
        // The file name is required in each case, because broken JSON yields no key to report.
        EXPECT_TRUE(run.errors.contains(u"bad.json")) << run.errors.toStdString();
        for (const auto& word : c.mentions)
            EXPECT_TRUE(run.errors.contains(word)) << word.toStdString() << " not in " << run.errors.toStdString();
    }
}

TEST(CatalogueGenerator, FailsOnAKeyDefinedInTwoFiles)
{
    // Valid by itself, so the failure can only come from the same key appearing in both files; the
    // message must name the two of them.
    const QByteArray retry = R"({"messages": [{"key": "retry", "en": "Try again", "ar": "حاول مجدداً"}]})";
    const auto run = generate({{QStringLiteral("auth.json"), retry}, {QStringLiteral("core.json"), retry}});
    EXPECT_NE(run.exitCode, 0);
    for (const char16_t* word : {u"retry", u"duplicate", u"auth.json", u"core.json"})
        EXPECT_TRUE(run.errors.contains(QStringView(word))) << run.errors.toStdString();
}

} // namespace
