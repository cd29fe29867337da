#pragma once

#include <optional>

#include <QString>

#include "Database.h"

namespace vespo {

// Records in a request's row that it is answered without accounts: negatively, or
// with the further documentation it asked for. The response file is written
// afterwards by the generator in its short form.
class NegativeAnswerRecording
{
  public:
    enum class Kind
    {
        Negative, // no accounts, no off-account transactions
        Documents // further documentation: accounts "1", off-account transactions "0"
    };

    enum class Outcome
    {
        Recorded,
        NotFound, // no row for the code: nothing recorded
        Failed
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        std::optional<DbError> error;
    };

    // The statements are prepared at the first request and serve every later one.
    explicit NegativeAnswerRecording(Database& db) : m_db(db) {}

    // responseDate as typed ("dd/mm/yyyy", blank for none) and the response number.
    // A blank date leaves the request among those to answer.
    Result record(const QString& code, Kind kind, const QString& responseDate, const QString& number);

    // The answer of a run over many requests: documentation for a request of type 4,
    // negative otherwise, dated responseDate, response number "1".
    Result recordByType(const QString& code, const QString& responseDate);
    // The same for a request whose response file is written now, on that date: the
    // row says when the file was made, and the outcome of an earlier file is cleared.
    Result recordByTypeWithFile(const QString& code, const QString& responseDate, const QString& created);

    static QString suffix(Kind kind)
    {
        return kind == Kind::Negative ? QStringLiteral(" (Negativa)") : QStringLiteral(" (Documenti)");
    }

  private:
    // kind empty: by the request's type.
    Result write(const QString& code, std::optional<Kind> kind, const QString& responseDate,
                 const QString& number, const std::optional<QString>& created = std::nullopt);

    Database& m_db;
    bool m_prepared = false;
    Statement m_read;
    Statement m_update;
    Statement m_updateWithFile;
};

} // namespace vespo
