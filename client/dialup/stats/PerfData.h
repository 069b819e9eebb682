// The performance-data block that HKEY_PERFORMANCE_DATA returns on the NT
// family, and the walk that takes the dial-up port byte counters out of it.
//
// The records follow the platform's published layout. Every 64-bit time
// field is kept as two DWORDs so the records have the same size and offsets
// in the 32-bit, 64-bit and host builds; the walk never reads them.
#pragma once

#include <cstddef>
#include <functional>

#include "common/WinTypes.h"

// The block returned for one query: a header, then NumObjectTypes objects.
struct TPerfDataBlock {
  WORD Signature[4];  // "PERF" in UTF-16
  DWORD LittleEndian;
  DWORD Version;
  DWORD Revision;
  DWORD TotalByteLength;
  DWORD HeaderLength;  // the first object starts here
  DWORD NumObjectTypes;
  LONG DefaultObject;
  WORD SystemTime[8];
  DWORD Padding;  // the time fields below are 8-byte aligned
  DWORD PerfTime[2];
  DWORD PerfFreq[2];
  DWORD PerfTime100nSec[2];
  DWORD SystemNameLength;
  DWORD SystemNameOffset;
};
static_assert(sizeof(TPerfDataBlock) == 88, "performance data header");
static_assert(offsetof(TPerfDataBlock, TotalByteLength) == 20, "TotalByteLength");
static_assert(offsetof(TPerfDataBlock, HeaderLength) == 24, "HeaderLength");
static_assert(offsetof(TPerfDataBlock, NumObjectTypes) == 28, "NumObjectTypes");
static_assert(offsetof(TPerfDataBlock, PerfTime) == 56, "PerfTime");
static_assert(offsetof(TPerfDataBlock, SystemNameOffset) == 84, "SystemNameOffset");

// One object: its header, NumCounters counter definitions, then either one
// counter block (NumInstances == PERF_NO_INSTANCES) or NumInstances pairs of
// instance definition and counter block.
struct TPerfObjectType {
  DWORD TotalByteLength;  // the next object starts here
  DWORD DefinitionLength;
  DWORD HeaderLength;  // the first counter definition starts here
  DWORD ObjectNameTitleIndex;
  DWORD ObjectNameTitle;
  DWORD ObjectHelpTitleIndex;
  DWORD ObjectHelpTitle;
  DWORD DetailLevel;
  DWORD NumCounters;
  LONG DefaultCounter;
  LONG NumInstances;
  DWORD CodePage;
  DWORD PerfTime[2];
  DWORD PerfFreq[2];
};
static_assert(sizeof(TPerfObjectType) == 64, "performance object header");
static_assert(offsetof(TPerfObjectType, HeaderLength) == 8, "HeaderLength");
static_assert(offsetof(TPerfObjectType, NumCounters) == 32, "NumCounters");
static_assert(offsetof(TPerfObjectType, NumInstances) == 40, "NumInstances");

struct TPerfCounterDefinition {
  DWORD ByteLength;  // the next definition starts here
  DWORD CounterNameTitleIndex;
  DWORD CounterNameTitle;
  DWORD CounterHelpTitleIndex;
  DWORD CounterHelpTitle;
  LONG DefaultScale;
  DWORD DetailLevel;
  DWORD CounterType;
  DWORD CounterSize;
  DWORD CounterOffset;  // of the value, from the start of a counter block
};
static_assert(sizeof(TPerfCounterDefinition) == 40, "counter definition");
static_assert(offsetof(TPerfCounterDefinition, CounterNameTitleIndex) == 4, "CounterNameTitleIndex");
static_assert(offsetof(TPerfCounterDefinition, CounterOffset) == 36, "CounterOffset");

struct TPerfInstanceDefinition {
  DWORD ByteLength;  // its counter block starts here
  DWORD ParentObjectTitleIndex;
  DWORD ParentObjectInstance;
  LONG UniqueID;
  DWORD NameOffset;
  DWORD NameLength;
};
static_assert(sizeof(TPerfInstanceDefinition) == 24, "instance definition");

struct TPerfCounterBlock {
  DWORD ByteLength;  // the next instance starts here
};
static_assert(sizeof(TPerfCounterBlock) == 4, "counter block");

// The dial-up port object and its byte counters.
const DWORD RasPortObjectIndex = 906;
const DWORD RasBytesXmitCounterIndex = 872;
const DWORD RasBytesRecvCounterIndex = 874;
const LONG PerfNoInstances = -1;
// The system answers shorter blocks only when it has nothing to report.
const size_t PerfMinimumBlockSize = 100;
const DWORD PerfMaximumCounters = 50;

struct TPerfCounts {
  DWORD BytesXmit;
  DWORD BytesRecv;
};

enum class TPerfScanResult {
  Read,             // every object walked; the counts hold the largest values
  NoObjects,        // a header without objects: the counters are not there
  Malformed,        // a length or offset leads outside the block
  TooManyCounters,  // an object with more than 50 counter definitions
};

// Walks the Size bytes at Data and raises Counts to the largest non-negative
// value of counter 872 (sent) and 874 (received) of any instance of any
// object. Every length and offset is checked against Size, so a damaged block
// is reported, never read past. Counts changes only on Read, or on
// TooManyCounters with what the objects before the bad one gave.
// ProcessMessages, when set, runs before each object and after each counter
// definition so that a long walk does not stall the window.
TPerfScanResult ScanRasPortCounters(const BYTE* Data, size_t Size, TPerfCounts& Counts,
                                    const std::function<void()>& ProcessMessages = nullptr);
