#pragma once
// What mode the connected radio runs in and what it reports about itself:
// identification "I;" (main firmware "ZP4", boot loader "zp4"), the firmware
// revision "RV;" and, through SaveRestoreZP4Config::GetSerialNumber, the
// serial number "SN;". Findings go to Globals.
#include "platform/Events.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace RadioState {

// Reply text of the last SendReadCommand: without a leading ";", cut at the
// first ";", trimmed, without the echoed mnemonic.
extern QString strResult;
// Revision of the last revision query: NN * 100 + NN and "NN.NN", or 9999 and
// "99.99" when none was read.
extern double dwRevisionResult;
extern QString strRevisionResult;
extern QString m_strOptionModules;

// Identifies the radio and, in main firmware, reads revision and serial
// number; up to retries more attempts, 500 ms apart (no events run in the
// pause; what came meanwhile is heard before the next attempt). True when
// the radio answered in its main firmware.
// With Stop::AfterExchange (a radio check) the refresh ends after the
// exchange in progress once a stop is asked (Events::stopAsked()): no
// further query of the attempt and no further attempt, also after a pause.
// What was not asked stays unread: the revision "--" and the serial number
// 0, marked as not read. With Stop::Never (the check of a firmware load,
// which a close waits for whole) every query and attempt runs.
bool Refresh(int retries, Events::Stop stop = Events::Stop::AfterExchange);
// Sends "I;" and classifies the reply; True when any reply came.
bool SenseStatus();
// Stores the status word; True for "Main" or "BootLoader" (any case), else
// resets revisions and speed and returns False.
bool setStatus(const QString &status);
// In "Main" only: sends cmd, collects at least minLength characters (2 s
// limit) into strResult, letting events run meanwhile (a close asked in the
// wait is heard in it); False when nothing was sent.
bool SendReadCommand(qint64 minLength, const QString &cmd);
bool SendReadRevisionCommand(const QString &cmd);
// The revision read, then the serial number (SaveRestoreZP4Config::
// GetSerialNumber, whose result it returns); the serial number is not asked
// for once a stop is asked (stop as for Refresh).
bool ReadFirmWareRevisions(Events::Stop stop = Events::Stop::AfterExchange);
// Asks radio and port for another speed ("BR0;" .. "BR3;"), in "Main" only.
bool SetBaudRate(double rate);

// --- pure helpers (no radio needed) ---
// "BootLoader" when the reply holds "zp4", else "Main" when it holds "ZP4",
// else "Unknown" (byte-exact, lower case tested first).
QString classifyIdentifyReply(const QByteArray &reply);
// Post-processing of a read reply as SendReadCommand does it.
QString stripReadReply(const QString &reply, const QString &cmd);
// The revision in text "NN.NN" (two digits, ".", two digits): value and text;
// False (value 9999, text "99.99") for anything else.
bool parseRevision(const QString &text, double &value, QString &formatted);

} // namespace RadioState
