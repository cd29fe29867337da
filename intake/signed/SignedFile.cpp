#include "SignedFile.h"

#include <ctime>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>

// pem.h before cms.h: cms.h declares its PEM readers only when pem.h came first.
#include <openssl/pem.h>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace vespo {

namespace {

// The object identifier of signed data (1.2.840.113549.1.7.2) as DER writes it.
const QByteArray signedDataOid("\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02", 11);
// A certificate file in the trusted folder is a few kilobytes.
constexpr qint64 maxCertificateBytes = 1024 * 1024;
constexpr int maxCertificateFiles = 1000;

struct BioFree
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct CmsFree
{
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
struct StoreFree
{
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct X509Free
{
    void operator()(X509* x) const { X509_free(x); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
using Cms = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using Store = std::unique_ptr<X509_STORE, StoreFree>;

Bio memoryBio(const QByteArray& bytes)
{
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

// The last error OpenSSL queued, as text; the queue is emptied.
QString sslError()
{
    unsigned long code = 0;
    unsigned long last = 0;
    while ((code = ERR_get_error()) != 0)
        last = code;
    if (last == 0)
        return QStringLiteral("errore sconosciuto");
    char text[256];
    ERR_error_string_n(last, text, sizeof text);
    return QString::fromLatin1(text);
}

bool isDerSignedData(const QByteArray& bytes)
{
    return bytes.size() > 16 && static_cast<unsigned char>(bytes[0]) == 0x30 &&
           bytes.left(32).contains(signedDataOid);
}

bool isPem(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(64).trimmed();
    return head.startsWith("-----BEGIN PKCS7-----") || head.startsWith("-----BEGIN CMS-----");
}

// Bare Base64 of DER signed data (as some programs save a ".p7m"): the decoded bytes.
QByteArray fromBareBase64(const QByteArray& bytes)
{
    QByteArray compact;
    compact.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            compact += c;
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

// The signed data in the bytes, in whichever of the three forms; null when they hold none.
Cms parse(const QByteArray& bytes)
{
    Cms cms;
    if (isPem(bytes)) {
        Bio bio = memoryBio(bytes);
        cms.reset(PEM_read_bio_CMS(bio.get(), nullptr, nullptr, nullptr));
    } else if (isDerSignedData(bytes)) {
        Bio bio = memoryBio(bytes);
        cms.reset(d2i_CMS_bio(bio.get(), nullptr));
    } else if (const QByteArray der = fromBareBase64(bytes); isDerSignedData(der)) {
        Bio bio = memoryBio(der);
        cms.reset(d2i_CMS_bio(bio.get(), nullptr));
    }
    if (cms && OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        cms.reset();
    return cms;
}

QString utf8(const ASN1_STRING* text)
{
    unsigned char* out = nullptr;
    const int length = ASN1_STRING_to_UTF8(&out, text);
    if (length < 0)
        return {};
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(out), length);
    OPENSSL_free(out);
    return value;
}

QString subjectName(X509* certificate)
{
    const X509_NAME* subject = X509_get_subject_name(certificate);
    if (!subject)
        return {};
    if (const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1); index >= 0)
        return utf8(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    char text[512];
    X509_NAME_oneline(subject, text, sizeof text);
    return QString::fromUtf8(text);
}

QDateTime signingTime(CMS_SignerInfo* info)
{
    const int index = CMS_signed_get_attr_by_NID(info, NID_pkcs9_signingTime, -1);
    if (index < 0)
        return {};
    X509_ATTRIBUTE* attribute = CMS_signed_get_attr(info, index);
    const ASN1_TYPE* value = attribute ? X509_ATTRIBUTE_get0_type(attribute, 0) : nullptr;
    if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME))
        return {};
    std::tm t{};
    if (ASN1_TIME_to_tm(value->value.asn1_string, &t) != 1)
        return {};
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec),
                     Qt::UTC);
}

// The trusted certificates of the folder (PEM, several per file, or DER); null with
// the reason when the folder gives none.
Store trustStore(const QString& folder, QString* problem)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        *problem = QStringLiteral("la cartella dei certificati fidati ") + QDir::toNativeSeparators(folder) +
                   QStringLiteral(" non esiste");
        return {};
    }
    Store store(X509_STORE_new());
    // Signing certificates carry all sorts of key usages: the chain is what is checked.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    int added = 0;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (qsizetype i = 0; i < files.size() && i < maxCertificateFiles; ++i) {
        if (files[i].size() > maxCertificateBytes)
            continue;
        QFile file(files[i].filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        Bio bio = memoryBio(bytes);
        bool any = false;
        while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
            any = X509_STORE_add_cert(store.get(), certificate) == 1 || any;
            X509_free(certificate);
        }
        if (!any) {
            Bio der = memoryBio(bytes);
            if (X509* certificate = d2i_X509_bio(der.get(), nullptr)) {
                any = X509_STORE_add_cert(store.get(), certificate) == 1;
                X509_free(certificate);
            }
        }
        added += any ? 1 : 0;
        ERR_clear_error();
    }
    if (added == 0) {
        *problem = QStringLiteral("la cartella dei certificati fidati ") + QDir::toNativeSeparators(folder) +
                   QStringLiteral(" non contiene certificati");
        return {};
    }
    return store;
}

} // namespace

QString SignedFile::trustedFolder(const RunSettings& settings)
{
    const QString folder = settings.config.trustedCertificates;
    return folder.isEmpty() ? folder : QDir(settings.home).filePath(folder);
}

bool SignedFile::looksSigned(const QString& path, const QByteArray& bytes)
{
    return path.endsWith(QLatin1String(".p7m"), Qt::CaseInsensitive) || isPem(bytes) ||
           isDerSignedData(bytes);
}

SignedFile::Result SignedFile::open(const QByteArray& bytes, const QString& trustedFolder)
{
    Result result;
    ERR_clear_error();
    Store store;
    if (trustedFolder.isEmpty())
        result.trustProblem = QStringLiteral("cartella dei certificati fidati non configurata");
    else
        store = trustStore(trustedFolder, &result.trustProblem);
    bool trusted = bool(store);

    QByteArray data = bytes;
    for (int layer = 0;; ++layer) {
        Cms cms = parse(data);
        if (!cms) {
            if (layer == 0) {
                result.error = QStringLiteral("il file non contiene un documento firmato leggibile");
                return result;
            }
            break; // the innermost content
        }
        if (layer == maxLayers) {
            result.error = QStringLiteral("il file è firmato più di %1 volte").arg(maxLayers);
            return result;
        }
        // The content must match what was signed, whoever signed it.
        Bio out(BIO_new(BIO_s_mem()));
        if (CMS_verify(cms.get(), nullptr, nullptr, nullptr, out.get(),
                       CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1) {
            result.error =
                QStringLiteral("la firma non corrisponde al contenuto (") + sslError() + QLatin1Char(')');
            return result;
        }
        STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
        for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i) {
            CMS_SignerInfo* info = sk_CMS_SignerInfo_value(infos, i);
            X509* certificate = nullptr;
            CMS_SignerInfo_get0_algs(info, nullptr, &certificate, nullptr, nullptr);
            result.signers << Signer{certificate ? subjectName(certificate) : QString(), signingTime(info)};
        }
        if (trusted) {
            Bio discard(BIO_new(BIO_s_mem()));
            if (CMS_verify(cms.get(), nullptr, store.get(), nullptr, discard.get(), CMS_BINARY) != 1) {
                trusted = false;
                result.trustProblem = QStringLiteral("certificato del firmatario non riconosciuto (") +
                                      sslError() + QLatin1Char(')');
            }
        }
        BUF_MEM* memory = nullptr;
        BIO_get_mem_ptr(out.get(), &memory);
        data = QByteArray(memory->data, qsizetype(memory->length));
    }
    ERR_clear_error();
    result.intact = true;
    result.trusted = trusted;
    if (trusted)
        result.trustProblem.clear();
    result.content = data;
    return result;
}

QString SignedFile::Result::describe() const
{
    QStringList parts;
    for (const Signer& signer : signers) {
        QString part = QStringLiteral("firmato da ") +
                       (signer.name.isEmpty() ? QStringLiteral("(firmatario senza nome)") : signer.name);
        if (signer.time.isValid())
            part += QStringLiteral(" il ") +
                    signer.time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'alle' HH:mm:ss"));
        parts << part;
    }
    QString text = parts.join(QStringLiteral("; "));
    if (!intact)
        return text;
    text += trusted ? QStringLiteral(" (firma integra, firmatario verificato)")
                    : QStringLiteral(" (firma integra, firmatario NON verificato: ") + trustProblem +
                          QLatin1Char(')');
    return text;
}

} // namespace vespo
