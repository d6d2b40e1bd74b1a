#pragma once

class TTable;

// Recreates the destination's table file as a copy of the source's file: its fields (with their
// types and sizes) and all its records. The destination must be closed and held by no other
// table object; the new file replaces the old one only when it is complete and, for a destination
// with stored fields of its own, only when it has each of them (EDatabaseError otherwise).
void BatchCopy(TTable& source, TTable& destination);
