/*
 * Walks a performance-data block held in memory and keeps the largest value of two byte counters.
 * ScanRasPortCounters steps from object to object, first collecting the title index and offset of
 * each counter definition, then handing each counter block to TakeCounters together with that
 * list. Records are copied out through ReadRecord, and positions move through Advance or after an
 * explicit comparison with the bytes left. Results gather in a local copy, which reaches the
 * caller on success or when an object has too many counters.
 */
#include "dialup/stats/PerfData.h"

#include <cstring>
#include <vector>

namespace {

// Copies the record at Offset when the whole record lies inside the block.
template <typename T>
bool ReadRecord(const BYTE* Data, size_t Size, size_t Offset, T& Out) {
  // Testing Offset first keeps the unsigned subtraction from wrapping. With Size 100 and Offset
  // 98, a 4-byte record fails because 2 bytes are left.
  if (Offset > Size || Size - Offset < sizeof(T)) return false;
  std::memcpy(&Out, Data + Offset, sizeof(T));
  return true;
}

// Moves Pos on by Length when the new position is still inside the block
// (or just at its end).
bool Advance(size_t& Pos, DWORD Length, size_t Size) {
  if (Pos > Size || Size - Pos < Length) return false;
  Pos += Length;
  return true;
}

void Pump(const std::function<void()>& ProcessMessages) {
  // Calling an empty std::function would throw.
  if (ProcessMessages) ProcessMessages();
}

struct TCounterRef {
  DWORD TitleIndex;
  DWORD Offset;
};

// Takes the wanted counters out of one counter block.
bool TakeCounters(const BYTE* Data, size_t Size, size_t BlockPos,
                  const std::vector<TCounterRef>& Counters, TPerfCounts& Counts) {
  for (const TCounterRef& Counter : Counters) {
    DWORD* Target = nullptr;
    if (Counter.TitleIndex == RasBytesXmitCounterIndex) Target = &Counts.BytesXmit;
    if (Counter.TitleIndex == RasBytesRecvCounterIndex) Target = &Counts.BytesRecv;
    if (!Target) continue;
    size_t ValuePos = BlockPos;
    LONG Value;
    if (!Advance(ValuePos, Counter.Offset, Size) || !ReadRecord(Data, Size, ValuePos, Value)) {
      return false;
    }
    // The counters are signed: a value above 2147483647 reads as negative
    // and is not a byte count.
    if (Value >= 0 && static_cast<DWORD>(Value) > *Target) *Target = static_cast<DWORD>(Value);
  }
  return true;
}

}  // namespace

TPerfScanResult ScanRasPortCounters(const BYTE* Data, size_t Size, TPerfCounts& Counts,
                                    const std::function<void()>& ProcessMessages) {
  if (!Data) return TPerfScanResult::Malformed;
  TPerfDataBlock Header;
  if (!ReadRecord(Data, Size, 0, Header)) return TPerfScanResult::Malformed;
  // This comes before the minimum size test: a block of 96 bytes without objects must give
  // NoObjects, not Malformed.
  if (Header.NumObjectTypes == 0) return TPerfScanResult::NoObjects;
  if (Size < PerfMinimumBlockSize) return TPerfScanResult::Malformed;
  if (Header.HeaderLength < sizeof(TPerfDataBlock)) return TPerfScanResult::Malformed;

  // Starting from the caller's values means that counts can rise but not fall, and a Malformed
  // return discards the copy.
  TPerfCounts Taken = Counts;
  std::vector<TCounterRef> Counters;
  size_t ObjectPos = 0;
  if (!Advance(ObjectPos, Header.HeaderLength, Size)) return TPerfScanResult::Malformed;

  for (DWORD ObjectNo = 0; ObjectNo < Header.NumObjectTypes; ++ObjectNo) {
    Pump(ProcessMessages);
    TPerfObjectType Object;
    if (!ReadRecord(Data, Size, ObjectPos, Object)) return TPerfScanResult::Malformed;
    // The lower bound keeps the loop moving forward; a length of zero would read the same object
    // again.
    if (Object.TotalByteLength < sizeof(TPerfObjectType) || Size - ObjectPos < Object.TotalByteLength) {
      return TPerfScanResult::Malformed;
    }

    if (Object.NumCounters != 0) {
      if (Object.NumCounters > PerfMaximumCounters) {
        Counts = Taken;
        return TPerfScanResult::TooManyCounters;
      }
      if (Object.HeaderLength < sizeof(TPerfObjectType)) return TPerfScanResult::Malformed;
      if (Object.NumInstances < PerfNoInstances) return TPerfScanResult::Malformed;

      Counters.clear();
      size_t Pos = ObjectPos;
      if (!Advance(Pos, Object.HeaderLength, Size)) return TPerfScanResult::Malformed;
      for (DWORD CounterNo = 0; CounterNo < Object.NumCounters; ++CounterNo) {
        TPerfCounterDefinition Definition;
        if (!ReadRecord(Data, Size, Pos, Definition) ||
            Definition.ByteLength < sizeof(TPerfCounterDefinition) ||
            !Advance(Pos, Definition.ByteLength, Size)) {
          return TPerfScanResult::Malformed;
        }
        Counters.push_back({Definition.CounterNameTitleIndex, Definition.CounterOffset});
        Pump(ProcessMessages);
      }

      // PERF_NO_INSTANCES: one counter block straight after the definitions.
      const bool HasInstances = Object.NumInstances > 0;
      // Three instances give 3 passes, PerfNoInstances gives 1 and zero instances give none.
      const LONG Passes = HasInstances ? Object.NumInstances : (Object.NumInstances == PerfNoInstances ? 1 : 0);
      for (LONG Pass = 0; Pass < Passes; ++Pass) {
        if (HasInstances) {
          TPerfInstanceDefinition Instance;
          if (!ReadRecord(Data, Size, Pos, Instance) ||
              Instance.ByteLength < sizeof(TPerfInstanceDefinition) ||
              !Advance(Pos, Instance.ByteLength, Size)) {
            return TPerfScanResult::Malformed;
          }
        }
        TPerfCounterBlock Block;
        // ReadRecord has to succeed first, as that proves Pos <= Size for the subtraction.
        if (!ReadRecord(Data, Size, Pos, Block) || Block.ByteLength < sizeof(TPerfCounterBlock) ||
            Size - Pos < Block.ByteLength || !TakeCounters(Data, Size, Pos, Counters, Taken)) {
          return TPerfScanResult::Malformed;
        }
        Pos += Block.ByteLength;
      }
    }
    // The next object is found from TotalByteLength, not from Pos, so bytes after the last counter
    // block are skipped.
    ObjectPos += Object.TotalByteLength;
  }
  Counts = Taken;
  return TPerfScanResult::Read;
}
