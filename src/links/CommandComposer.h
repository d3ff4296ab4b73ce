#pragma once
// Composition of a command's message, shared by both target kinds: each target
// calls it with its own sequence counter (all commands of a target share one
// sequence). The counter advances on every composition, never on a send.

#include <QtGlobal>

class CUDPTargetCommand;

// Longest prefix composed, in bytes; a longer prefix is cut here, when composing.
constexpr int kMaxCommandPrefixBytes = 31;
// Longest message kept in the 512-byte output buffer: room stays for a terminating
// zero, and for the end character a sender writes at the composed length.
constexpr int kMaxCommandMessageBytes = 511;

// Composes the command into its composed text, output buffer and composed length,
// under the model lock. Returns the bytes written into the output buffer (without
// the terminating zero), or for byte-positioned values the message length n + 32.
// Anything longer than kMaxCommandMessageBytes is cut there (and traced), and the
// composed length never exceeds it.
int ComposeCommandText(CUDPTargetCommand& command, qint32& sequenceCounter);
