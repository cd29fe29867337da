#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vespo {

// The XML Schema of the response document (the data file risposta_indagine.xsd,
// shipped inside the program and laid beside it at installation), and the
// validation of a written document against it with libxml2. The writer only
// produces documents that conform; a document that does not is a fault of the
// program, never of the data.
class ResponseSchema
{
  public:
    static QString fileName() { return QStringLiteral("risposta_indagine.xsd"); }
    static QByteArray definition();

    // What does not conform, one line each ("riga N: ..."); empty when the document conforms.
    // A file is read as a stream, so its size does not matter.
    static QStringList validateFile(const QString& path);
    static QStringList validate(const QByteArray& document);

    // A document validated while it is being written: its bytes are given in pieces
    // as they are produced, and parsed as events that the validation follows, so
    // no tree is built and nothing is read back from the disk.
    class Stream
    {
      public:
        Stream();
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        void feed(const char* data, int size);
        // Ends the document: what does not conform, as validate() says it.
        QStringList finish();

      private:
        struct State;
        std::unique_ptr<State> m_state;
    };

    // The reason given when a written document does not conform.
    static QString faultText(const QStringList& problems);
};

} // namespace vespo
