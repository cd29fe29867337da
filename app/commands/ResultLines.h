#pragma once

#include <QString>
#include <QStringList>

#include "MailLoader.h"
#include "ReceiptLoader.h"
#include "RequestLoader.h"

namespace vespo {

// The output line of a loaded file, shared by the commands that load files and messages.
QString requestResultLine(const RequestLoader::FileResult& result);      // LoadCommand.cpp
QString receiptResultLine(const ReceiptLoader::FileResult& result);      // ReceiptsCommand.cpp
QStringList messageResultLines(const MailLoader::MessageResult& result); // PecCommand.cpp

} // namespace vespo
