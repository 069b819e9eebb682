// Builds performance-data blocks the way the NT family lays them out, for
// the tests of the counter walk: a header with a system name, then objects
// with their counter definitions and instances.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dialup/stats/PerfData.h"

// Each inner vector of Instances needs a value for each entry of CounterIndexes, in the same
// order, because the definitions get their offsets from their position in the list. With
// NoInstances set, Instances should hold exactly one entry, since the walk then reads one counter
// block.
struct TFixtureObject {
  DWORD TitleIndex = RasPortObjectIndex;
  std::vector<DWORD> CounterIndexes;          // one definition each, in this order
  std::vector<std::vector<DWORD>> Instances;  // counter values per instance
  bool NoInstances = false;                   // one counter block, no instance definitions
};

// Where the first of each record lies, so that a test can damage it.
struct TFixtureBlock {
  std::vector<BYTE> Bytes;
  size_t FirstObject = 0;
  size_t FirstCounterDefinition = 0;
  size_t FirstInstance = 0;
  size_t FirstCounterBlock = 0;

  // Overwrites four bytes in place without a range check, so Offset + 4 must not exceed the size
  // of Bytes.
  void PutDword(size_t Offset, DWORD Value) { std::memcpy(&Bytes[Offset], &Value, sizeof Value); }
};

inline void AppendBytes(std::vector<BYTE>& Out, const void* Data, size_t Size) {
  const BYTE* p = static_cast<const BYTE*>(Data);
  Out.insert(Out.end(), p, p + Size);
}

inline void AppendDword(std::vector<BYTE>& Out, DWORD Value) { AppendBytes(Out, &Value, sizeof Value); }

// An instance name as the system writes it: UTF-16, terminated, padded to 8.
inline std::vector<BYTE> WideName(const char* Name) {
  std::vector<BYTE> Out;
  // The end test comes after the two bytes are stored, so the terminator is included: "DUN" takes
  // 8 bytes, "VPN1" takes 10 and is padded to 16.
  for (const char* p = Name;; ++p) {
    Out.push_back(static_cast<BYTE>(*p));
    Out.push_back(0);
    if (!*p) break;
  }
  while (Out.size() % 8) Out.push_back(0);
  return Out;
}

// Lengths are known once the contents exist, so each object's Tail is filled before its header,
// and Body before the block header. One RasPorts object with one port puts the object at 96, its
// first definition at 160, the instance at 280 and the counter block at 320, 336 bytes in all.
inline TFixtureBlock BuildPerfBlock(const std::vector<TFixtureObject>& Objects) {
  TFixtureBlock Block;
  const std::vector<BYTE> SystemName = WideName("DUN");
  TPerfDataBlock Header{};
  const WORD Signature[4] = {'P', 'E', 'R', 'F'};
  std::memcpy(Header.Signature, Signature, sizeof Signature);
  Header.LittleEndian = 1;
  Header.Version = 1;
  Header.Revision = 1;
  // 88 bytes of header and 8 of name make 96, where the first object starts.
  Header.HeaderLength = sizeof(TPerfDataBlock) + SystemName.size();
  Header.NumObjectTypes = Objects.size();
  Header.SystemNameLength = SystemName.size();
  Header.SystemNameOffset = sizeof(TPerfDataBlock);

  std::vector<BYTE> Body;
  Block.FirstObject = Header.HeaderLength;
  for (const TFixtureObject& Fixture : Objects) {
    const size_t ObjectStart = Header.HeaderLength + Body.size();
    const DWORD Counters = Fixture.CounterIndexes.size();
    std::vector<BYTE> Tail;
    for (DWORD i = 0; i < Counters; ++i) {
      TPerfCounterDefinition Definition{};
      Definition.ByteLength = sizeof Definition;
      Definition.CounterNameTitleIndex = Fixture.CounterIndexes[i];
      Definition.CounterSize = sizeof(DWORD);
      // Values follow the 4-byte block length, which gives offsets 4, 8, 12 and so on.
      Definition.CounterOffset = sizeof(TPerfCounterBlock) + i * sizeof(DWORD);
      AppendBytes(Tail, &Definition, sizeof Definition);
    }
    int Port = 1;
    for (const std::vector<DWORD>& Values : Fixture.Instances) {
      if (!Fixture.NoInstances) {
        const std::vector<BYTE> Name = WideName(("VPN" + std::to_string(Port++)).c_str());
        TPerfInstanceDefinition Instance{};
        Instance.ByteLength = sizeof Instance + Name.size();
        Instance.NameOffset = sizeof Instance;
        Instance.NameLength = Name.size();
        // Zero stands for not yet recorded, so later instances and objects leave the first
        // position as it is. Tail is measured before the append, which makes this the record's own
        // start.
        if (Block.FirstInstance == 0) Block.FirstInstance = ObjectStart + sizeof(TPerfObjectType) + Tail.size();
        AppendBytes(Tail, &Instance, sizeof Instance);
        AppendBytes(Tail, Name.data(), Name.size());
      }
      if (Block.FirstCounterBlock == 0) Block.FirstCounterBlock = ObjectStart + sizeof(TPerfObjectType) + Tail.size();
      AppendDword(Tail, sizeof(TPerfCounterBlock) + Values.size() * sizeof(DWORD));
      for (DWORD Value : Values) AppendDword(Tail, Value);
    }
    if (Counters && Block.FirstCounterDefinition == 0) Block.FirstCounterDefinition = ObjectStart + sizeof(TPerfObjectType);

    TPerfObjectType Object{};
    Object.TotalByteLength = sizeof Object + Tail.size();
    Object.DefinitionLength = sizeof Object + Counters * sizeof(TPerfCounterDefinition);
    Object.HeaderLength = sizeof Object;
    Object.ObjectNameTitleIndex = Fixture.TitleIndex;
    Object.NumCounters = Counters;
    Object.NumInstances = Fixture.NoInstances ? PerfNoInstances : static_cast<LONG>(Fixture.Instances.size());
    AppendBytes(Body, &Object, sizeof Object);
    Body.insert(Body.end(), Tail.begin(), Tail.end());
  }
  Header.TotalByteLength = Header.HeaderLength + Body.size();
  AppendBytes(Block.Bytes, &Header, sizeof Header);
  Block.Bytes.insert(Block.Bytes.end(), SystemName.begin(), SystemName.end());
  Block.Bytes.insert(Block.Bytes.end(), Body.begin(), Body.end());
  return Block;
}

// One dial-up port object: sent and received per port.
inline TFixtureObject RasPorts(const std::vector<std::pair<DWORD, DWORD>>& SentRecv) {
  // Index 873 and its value 0xDEAD, 57005, sit between the two wanted counters; a walk that took a
  // wrong offset could pick up that value.
  TFixtureObject Object;
  Object.CounterIndexes = {RasBytesXmitCounterIndex, 873, RasBytesRecvCounterIndex};
  for (const auto& Port : SentRecv) Object.Instances.push_back({Port.first, 0xDEAD, Port.second});
  return Object;
}
