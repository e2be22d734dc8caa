#pragma once
#include "core/print/sheet_fonts.h"
#include "core/print/sheet_kit.h"
#include "core/print/sheet_layout.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

namespace orv::test {

inline SheetFonts sheetFonts()
{
    Result<SheetFonts> fonts = loadSheetFonts();
    EXPECT_TRUE(fonts.has_value());
    return fonts.value_or(SheetFonts{});
}

// A section on A5 with 20 pt margins, the given body and footer block under
// the common page footer, and a one-line header.
inline SheetSection sheetSection(SheetBlocks body, SheetBlock footerBlock = SheetSpacer{0, 40},
                                 Qt::LayoutDirection direction = Qt::RightToLeft)
{
    SheetSection s;
    s.format = PageFormat::a5();
    s.margins = QMarginsF(20, 20, 20, 20);
    s.direction = direction;
    s.fonts = sheetFonts();
    const QFont regular = s.fonts.regular;
    s.header = [regular](const SheetPageContext&) -> SheetBlock {
        return SheetText{.text = QStringLiteral("Header"), .font = regular, .size = 10};
    };
    s.footer = [regular, footerBlock](const SheetPageContext& ctx) { return sheetPageFooter(ctx, footerBlock, regular); };
    s.body = std::move(body);
    return s;
}

// Runs a poppler or zbar tool on the machine by its absolute path and gives
// its output.
inline QString runTool(const QString& tool, const QStringList& args)
{
    const QString program = QStandardPaths::findExecutable(tool);
    EXPECT_FALSE(program.isEmpty()) << tool.toStdString() << " is missing (scripts/setup installs it)";
    if (program.isEmpty())
        return {};
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Writes a built sheet into the test's folder for the poppler tools; an empty
// path when the file could not be written.
inline QString writeSheetFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

inline std::vector<const SheetTextItem*> texts(const SheetPage& page)
{
    std::vector<const SheetTextItem*> out;
    for (const SheetItem& item : page.items) {
        if (const auto* t = std::get_if<SheetTextItem>(&item))
            out.push_back(t);
    }
    return out;
}

inline QStringList textsOf(const SheetPage& page)
{
    QStringList out;
    for (const SheetTextItem* t : texts(page))
        out << t->text;
    return out;
}

inline const SheetTextItem* findText(const SheetPage& page, const QString& text)
{
    for (const SheetTextItem* t : texts(page))
        if (t->text == text)
            return t;
    return nullptr;
}

// A sheet model and how often its maker asked for the emoji font.
struct BuiltSheet {
    SheetModel model;
    int emojiLoads = 0;
};

// Calls make(emojiFontLoader) with a loader that counts its calls.
template <typename Make>
BuiltSheet buildCountingEmojiLoads(Make&& make)
{
    BuiltSheet out;
    Result<SheetModel> model = make([&out]() -> Result<QFont> {
        ++out.emojiLoads;
        return loadSheetEmojiFont();
    });
    EXPECT_TRUE(model) << (model ? "" : model.error().code.toStdString());
    if (model)
        out.model = std::move(*model);
    return out;
}

// The page shows `marked` (none when it is empty), and every item of that
// text is set in the emoji font.
inline void expectEmojiMarkedText(const SheetPage& page, const QString& marked, const char* what)
{
    bool found = false;
    for (const SheetTextItem* t : texts(page)) {
        if (t->text == marked) {
            found = true;
            EXPECT_TRUE(t->fallback) << what;
        }
    }
    EXPECT_EQ(found, !marked.isEmpty()) << what;
}

} // namespace orv::test
