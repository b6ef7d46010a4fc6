#include "unpack_lines.h"

#include "decimal_number.h"
#include "message_format.h"
#include "path_text.h"
#include "string_ids.h"

namespace {

const UnpackLineTextId kTextIds[] = {
    {&UnpackLineTexts::preparing, IDS_UNPACK_PREPARING},
    {&UnpackLineTexts::noCount, IDS_UNPACK_NO_COUNT},
    {&UnpackLineTexts::endsAfter, IDS_UNPACK_ENDS_AFTER},
    {&UnpackLineTexts::badSize, IDS_UNPACK_BAD_SIZE},
    {&UnpackLineTexts::stopsAfter, IDS_UNPACK_STOPS_AFTER},
    {&UnpackLineTexts::member, IDS_UNPACK_MEMBER},
    {&UnpackLineTexts::written, IDS_UNPACK_WRITTEN},
    {&UnpackLineTexts::cannotOpen, IDS_UNPACK_CANNOT_OPEN},
    {&UnpackLineTexts::cannotWrite, IDS_UNPACK_CANNOT_WRITE},
};

std::string Line(const std::string& text)
{
    return text + "\n";
}

} // namespace

const UnpackLineTextId* UnpackLineTextIds(std::size_t* count)
{
    *count = sizeof kTextIds / sizeof kTextIds[0];
    return kTextIds;
}

UnpackLineForm UnpackLineFormOf(bool twoPrefixes, bool extended)
{
    UnpackLineForm form;
    form.blankBeforeOutcome = extended || !twoPrefixes;
    form.backslashes = extended;
    return form;
}

std::string CUnpackLines::Preparing(std::int32_t count) const
{
    return Line(FormatMessageText(m_texts.preparing, DecimalText(count)));
}

std::string CUnpackLines::NoCount() const
{
    return Line(m_texts.noCount);
}

std::string CUnpackLines::EndsAfter(std::int32_t read, std::int32_t count) const
{
    return Line(FormatMessageText(m_texts.endsAfter, DecimalText(read), DecimalText(count)));
}

std::string CUnpackLines::BadSize(const std::string& path, std::int32_t before, std::int32_t count) const
{
    return Line(FormatMessageText(m_texts.badSize, Shown(path)) + " " +
                FormatMessageText(m_texts.stopsAfter, DecimalText(before), DecimalText(count)));
}

std::string CUnpackLines::MemberStart(const std::string& path, std::int32_t size) const
{
    return FormatMessageText(m_texts.member, Shown(path), DecimalText(size)) + (m_form.blankBeforeOutcome ? " " : "");
}

std::string CUnpackLines::Written(std::int32_t bytes) const
{
    return Line(FormatMessageText(m_texts.written, DecimalText(bytes)));
}

std::string CUnpackLines::CannotOpen(const std::string& path) const
{
    return Line(FormatMessageText(m_texts.cannotOpen, Shown(path)));
}

std::string CUnpackLines::CannotWrite(const std::string& path) const
{
    return Line(FormatMessageText(m_texts.cannotWrite, Shown(path)));
}

std::string CUnpackLines::Shown(const std::string& path) const
{
    return ShownPath(path, m_form.backslashes);
}
