#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "RunSettings.h"

namespace vespo {

// A file signed as CMS/PKCS#7 with the content inside (".p7m"), in DER, PEM or bare
// Base64, possibly signed again over the signed file. Opening it checks every
// signature cryptographically (the content is what was signed) and gives back the
// innermost content; the signers' certificates are checked against the trusted
// certificates of a folder when one is given. An intact signature with no trusted
// folder says nothing of who the signer is: only that the content was not changed
// after it was signed with the certificate the file carries.
class SignedFile
{
  public:
    // Signatures inside signatures beyond this are refused (a file signed over and over).
    static constexpr int maxLayers = 4;

    struct Signer
    {
        QString name;   // the certificate's common name, or its whole subject
        QDateTime time; // the signing time the signature carries (UTC); invalid when none
    };

    struct Result
    {
        bool intact = false;   // every signature matches its content
        QString error;         // why the file was refused, when not intact
        QByteArray content;    // the innermost signed content
        QList<Signer> signers; // outermost first
        bool trusted = false;  // every signer chains to a trusted certificate
        QString trustProblem;  // why the signers are not verified, when not trusted

        // One line for the user and the debug log: signers, times and what was verified.
        QString describe() const;
    };

    // Whether the file is to be opened as a signed one: by its name (".p7m") or by
    // its first bytes (DER of signed data, or a PEM header).
    static bool looksSigned(const QString& path, const QByteArray& bytes);

    // The folder of the trusted certificates ([opzioni] Certificati_Fidati, relative to
    // the program folder); empty when none is configured.
    static QString trustedFolder(const RunSettings& settings);

    // Opens the signed bytes; trustedFolder empty: the signers are not verified.
    static Result open(const QByteArray& bytes, const QString& trustedFolder);
};

} // namespace vespo
