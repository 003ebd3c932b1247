#pragma once
// The MCU loader: puts a firmware file into the radio through its boot
// loader. Load() validates the file into the 64 KiB image, Load2() brings the
// radio into its boot loader ("LD;", "I;" until it answers "zp4", the "D"
// echo), sends the image from 0x0800 to 0xFFFF in 68-byte blocks answered "A"
// (resynchronising with 0xAA fill bytes when a block is not acknowledged),
// sends the end block answered "B", waits for the restart and checks that the
// radio reports the revision of the file.
//
// A module: routines and state, no instances. Everything runs on the event
// thread inside the firmware-load action, which owns the radio link for the
// whole load.
//
// A load runs to its end, its checks with every try: a close or quit asked
// meanwhile waits for it (a load cut short would leave the radio waiting in
// its boot loader), so nothing here asks Events::stopAsked(), and the boxes
// say what the radio answered, as without a close.
#include "firmware/IntelHex.h"
#include "firmware/McuImage.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace MCULoader {

// --- state ---
extern McuImage m_firmwareBuffer;   // the MCU image
extern IntelHexReader m_reader;     // the reader and its flags (m_fIsReadOK, m_dwOffset, ...)
extern bool m_loading;              // false: validation pass (stores data); true: download
extern QString tcResponse;          // reply buffer of the entry handshake
extern quint32 m_dwCurrentBlockRetries;
extern quint32 m_dwHighestBlockRetries;
extern quint32 m_dwTotalBlockRetries;

// --- the load ---
// Loads RevisionedFilename::m_mstrPath from the firmware folder; true when the
// image was sent and the radio came back with the revision shown as available.
bool Load();
bool Load2(const QString &fileName);

// --- the reader ---
// The file of the firmware folder against the firmware rule the downloads
// keep files by (IntelHex::CheckFirmwareFile; true when it holds), with its
// log and status lines; stores data into the image unless m_loading. The
// fault goes to the activity log.
bool ValidateIntelHex(const QString &fileName);

// --- the boot loader ---
bool EnterDownloadMode();
// Sends one block (count bytes) and waits for ack ("A" or "B", any case);
// up to five tries, resynchronising after each unacknowledged one.
// whileOnWire runs once, right after the block's first writing, while its
// bytes are still on their way to the radio.
bool WriteBlockToRadio(const quint8 *bytes, quint32 count, quint32 blockNumber, const QString &ack,
                       const std::function<void()> &whileOnWire = {});
bool SynchronizeToBlockBoundary(quint32 count, quint32 &sent, QString &response);
bool SynchronizeCommon(quint8 fill, quint32 count, quint32 &sent, QString &response);
quint8 ComputeBlockChecksum(const quint8 *bytes, quint8 count);

// Whether the last load left the radio waiting for firmware in its boot
// loader: "LD;" went out (or the boot loader answered), the radio was last
// seen in its boot loader or has not answered since, and the end block was
// not acknowledged.
bool leftInBootLoader();

// The revision value NN * 100 + NN as "NN.NN".
QString RevisionText(double value);

// --- for tests and the benchmark ---
struct Timing {
    qint64 blockPhaseStartMs = 0; // first data block written
    qint64 blockPhaseEndMs = 0;   // end block acknowledged (or the phase ended)
    int blocksSent = 0;           // blocks acknowledged, the end block included
    qint64 blockPhaseCpuUs = 0;   // the program's CPU time over the block phase
};
const Timing &lastTiming();

} // namespace MCULoader
