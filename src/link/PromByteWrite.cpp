/*
 * Sends one unchecked byte write to the endpoint, waits until it has gone out and always reports
 * true.
 */
#include "link/PromByteWrite.h"

#include "link/DataIO.h"
#include "link/PromIO.h"

namespace PromByteWrite {

bool Send(qint64 bank, qint64 address, qint64 value)
{
    if (DataIO *io = DataIO::endpoint()) {
        io->Write(PromIO::WriteByteCommandUnchecked(bank, address, value));
        io->XmitWait();
    }
    return true;
}

} // namespace PromByteWrite
