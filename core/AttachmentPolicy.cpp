/*
 * Keeps one stored letter per operation, read from and written to the settings store under type
 * "CFA" and keys "OP1" to "OP3". load fills the letters in operation order, store writes them back
 * and stops at the first failed write, and set replaces one letter. mode and shown read the same
 * letter differently: an empty slot is Ask for mode but Always for shown.
 */
#include "AttachmentPolicy.h"

#include "SettingsStore.h"

namespace vespo {

namespace {

QString type()
{
    return QStringLiteral("CFA");
}

QString code(int index)
{
    // Keys count from 1: index 0 gives "OP1", index 2 gives "OP3".
    return QStringLiteral("OP%1").arg(index + 1);
}

QString letter(AttachmentPolicy::Mode mode)
{
    switch (mode) {
    case AttachmentPolicy::Mode::Always:
        return QStringLiteral("S");
    case AttachmentPolicy::Mode::Ask:
        return QStringLiteral("C");
    case AttachmentPolicy::Mode::Never:
        return QStringLiteral("M");
    }
    // Reached only for a value outside the enum; it falls back to the Ask letter.
    return QStringLiteral("C");
}

} // namespace

AttachmentPolicy AttachmentPolicy::load(const SettingsStore& store)
{
    AttachmentPolicy policy;
    for (int i = 0; i < operationCount; ++i)
        policy.m_letters[size_t(i)] = store.read(type(), code(i));
    return policy;
}

std::optional<DbError> AttachmentPolicy::store(SettingsStore& store) const
{
    for (int i = 0; i < operationCount; ++i)
        if (auto error = store.write(type(), code(i), m_letters[size_t(i)]))
            return error;
    return std::nullopt;
}

AttachmentPolicy::Mode AttachmentPolicy::mode(Operation operation) const
{
    const QString& stored = m_letters[size_t(operation)];
    if (stored.isEmpty() || stored == letter(Mode::Ask))
        return Mode::Ask;
    // "S" gives Always; "M" or any other non-empty letter gives Never.
    return stored == letter(Mode::Always) ? Mode::Always : Mode::Never;
}

AttachmentPolicy::Mode AttachmentPolicy::shown(Operation operation) const
{
    const QString& stored = m_letters[size_t(operation)];
    if (stored == letter(Mode::Ask))
        return Mode::Ask;
    // Here an empty slot gives Always, unlike mode.
    return stored == letter(Mode::Never) ? Mode::Never : Mode::Always;
}

void AttachmentPolicy::set(Operation operation, Mode mode)
{
    m_letters[size_t(operation)] = letter(mode);
}

} // namespace vespo
