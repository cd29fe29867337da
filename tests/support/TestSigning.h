/*
 * Makes test certificates and CMS signatures by running the openssl command-line program in a
 * private temporary directory. run sets that directory as the working directory, so every relative
 * file name given to openssl resolves there; path gives a name's full location. The calls build on
 * each other: makeAuthority writes the key and certificate that makeSigner needs, and sign needs a
 * signer's pair. sign always uses the same input and output file names, so each call overwrites
 * the files of the one before.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace vespo::test {

// Throw-away certificates and signed files made with the openssl program: an
// authority, signers whose certificates it issued, and CMS signatures with the
// content inside, as DER or PEM.
class TestSigning
{
  public:
    // Empty when it worked, otherwise openssl's complaint.
    QString run(const QStringList& arguments) const
    {
        // Waits with no timeout. If openssl cannot start, waitForFinished returns false, and that
        // case is reported the same way as a nonzero exit, along with whatever standard error
        // held.
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral("openssl"), arguments);
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            return QStringLiteral("openssl ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                   QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A self-signed authority "<name>.pem" with its key "<name>.key".
    QString makeAuthority(const QString& name, const QString& commonName) const
    {
        // Writes a P-256 elliptic-curve key with no passphrase and a self-signed certificate valid
        // for 30 days, both in one openssl req call.
        return run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                    name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("30"),
                    QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName});
    }

    // A signer "<name>.pem"/"<name>.key" whose certificate the authority issued.
    QString makeSigner(const QString& name, const QString& commonName, const QString& authority) const
    {
        // First makes a key and a signing request, then has the authority sign that request.
        // -CAcreateserial makes openssl create the authority's serial file in the directory when
        // there is none. If the first step fails, its message is returned and the second step is
        // skipped.
        if (QString e =
                run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                     QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                     QStringLiteral("-nodes"), QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                     QStringLiteral("-out"), name + QStringLiteral(".csr"), QStringLiteral("-subj"),
                     QStringLiteral("/CN=") + commonName});
            !e.isEmpty())
            return e;
        return run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    name + QStringLiteral(".csr"), QStringLiteral("-CA"), authority + QStringLiteral(".pem"),
                    QStringLiteral("-CAkey"), authority + QStringLiteral(".key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("30"),
                    QStringLiteral("-out"), name + QStringLiteral(".pem")});
    }

    // Signs the bytes with the signer's key; form "DER" or "PEM". Empty on failure (see lastError).
    QByteArray sign(const QByteArray& content, const QString& signer,
                    const QString& form = QStringLiteral("DER"))
    {
        // The content goes to a file because openssl cms reads its input from one. -nodetach
        // embeds the content in the signature, and -binary keeps its bytes unchanged.
        const QString in = path(QStringLiteral("contenuto.bin"));
        const QString out = path(QStringLiteral("firmato.bin"));
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(content);
        f.close();
        lastError =
            run({QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-binary"),
                 QStringLiteral("-nodetach"), QStringLiteral("-in"), in, QStringLiteral("-signer"),
                 signer + QStringLiteral(".pem"), QStringLiteral("-inkey"), signer + QStringLiteral(".key"),
                 QStringLiteral("-outform"), form, QStringLiteral("-out"), out});
        QFile o(out);
        // The output file is read only when openssl succeeded; otherwise the result is empty and
        // lastError holds the reason.
        return lastError.isEmpty() && o.open(QIODevice::ReadOnly) ? o.readAll() : QByteArray();
    }

    QString lastError;

  private:
    QTemporaryDir m_dir;
};

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // Creates missing parent folders first. Returns true only when the file opened and every byte
    // was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace vespo::test
