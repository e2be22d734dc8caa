/*
 * Picks the chat colours for a widget's current theme and turns a phone number into a stable
 * avatar index.
 */
#include "features/conversations/presentation/widgets/wa_chat_colors.h"

#include "core/theme/qv2_palette.h"

namespace orv {

WaChatColors WaChatColors::of(const QWidget* widget)
{
    return WaChatColors(Qv2Palette::of(widget).isDark());
}

int WaChatColors::avatarIndexForPhone(const QString& phone)
{
    // "12" gives 49 * 31 + 50 = 1569, and 1569 % 8 = 1; an empty phone gives 0.
    quint32 hash = 0;
    for (const QChar unit : phone)
        hash = (hash * 31u + unit.unicode()) & 0x7FFFFFFFu;
    return int(hash % kAvatarFills);
}

} // namespace orv
