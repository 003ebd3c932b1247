#pragma once
// How a test radio may answer and store "EW" writes, for the tests of every
// write path (CW memories, banner, configuration restore, radio macro send).
// Each behaviour is one row of a table: the write path must end with the
// radio holding what the owner is told.
//
//   ShortEcho       stores, answers "EW" bank address count ";" (the default)
//   WholeEcho       stores, answers with the whole command
//   SemicolonAlone  stores, answers ";"
//   NeverSeen       stores, answers "EW;" (a form the program has not met)
//   LateLost        answers ";" 2.1 s late (after the exchange's wait); the
//                   second write is lost on the line: neither stored nor
//                   answered
//   NotStored       answers every write with its echo but stores only two in
//                   three (the third, sixth, ... is not stored): a worn cell
//   Silent          answers nothing more, neither writes nor reads
//   Refused         answers every write "?;" and stores nothing
//   RefusedStored   answers every write "?;" but stores it all the same
//
// Reads are answered as usual (but under Silent). Apply a behaviour once the
// path has read what it needs from the radio.
#include "support/FakeRadio.h"

#include <QByteArray>
#include <QList>

namespace WriteBehaviours {

enum class Behaviour { ShortEcho, WholeEcho, SemicolonAlone, NeverSeen, LateLost, NotStored, Silent, Refused, RefusedStored };

// How late the LateLost radio answers, in milliseconds.
constexpr int kLateMs = 2100;

// Every behaviour with its row name, for QTest data.
struct Row {
    const char *name;
    Behaviour behaviour;
};
QList<Row> rows();

// Makes radio answer and store writes as behaviour says (a command hook,
// and for LateLost a delay on "EW" replies).
void apply(FakeRadio &radio, Behaviour behaviour);

// Whether under behaviour every write the path makes can be stored in the
// end (all but Silent and Refused; a worn cell takes a write again). Under
// RefusedStored a path that stops at the first refusal holds that write
// alone: a block of one write is then stored whole, a block of more is not.
bool canStore(Behaviour behaviour);

} // namespace WriteBehaviours
