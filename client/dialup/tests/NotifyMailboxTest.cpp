// The hand-over's lock and wait with more than one RAS thread: the gate a
// waiting Put sleeps on must wake every waiter that can go on, never lose
// an opening between a waiter's test and its wait, and never let two
// notifications into the one slot. The Windows build runs these over the
// critical section and event the shipped program uses.
#include "dialup/NotifyMailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(NotifyMailbox, CloseReleasesEveryPutWaitingForTheSlot) {
  TNotifyMailbox mailbox([] {});
  ASSERT_TRUE(mailbox.Put(1, 0, 0));
  std::atomic<int> refused{0};
  std::vector<std::thread> ras;
  for (int i = 0; i < 4; ++i) {
    ras.emplace_back([&mailbox, &refused, i] {
      if (!mailbox.Put(2, static_cast<DWORD>(i), 0)) ++refused;
    });
  }
  mailbox.Close();
  for (auto& t : ras) t.join();
  EXPECT_EQ(refused.load(), 4);
  EXPECT_FALSE(mailbox.Put(3, 0, 0));
}

TEST(NotifyMailbox, WaitingPutStoresOnlyOnceTheSlotIsFreed) {
  TNotifyMailbox mailbox([] {});
  ASSERT_TRUE(mailbox.Put(1, 10, 0));
  std::thread ras([&mailbox] { EXPECT_TRUE(mailbox.Put(1, 11, 0)); });
  TNotification n;
  ASSERT_TRUE(mailbox.Peek(n));
  EXPECT_EQ(n.State, 10u);
  mailbox.Free();
  ras.join();
  ASSERT_TRUE(mailbox.Peek(n));
  EXPECT_EQ(n.State, 11u);
}

// Several RAS threads against one reader: every notification is read
// exactly once, each thread's in the order it put them.
TEST(NotifyMailbox, ConcurrentPutsAreEachDeliveredOnce) {
  const int threads = 4;
  const DWORD each = 2000;
  std::atomic<int> wakes{0};
  TNotifyMailbox mailbox([&wakes] { ++wakes; });
  std::vector<std::thread> ras;
  for (int t = 0; t < threads; ++t) {
    ras.emplace_back([&mailbox, t, each] {
      for (DWORD i = 0; i < each; ++i) ASSERT_TRUE(mailbox.Put(static_cast<UINT>(t), i, 0));
    });
  }
  std::vector<DWORD> next(threads, 0);
  for (DWORD got = 0; got < threads * each;) {
    TNotification n;
    if (!mailbox.Peek(n)) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_LT(n.Msg, static_cast<UINT>(threads));
    ASSERT_EQ(n.State, next[n.Msg]) << "thread " << n.Msg;
    ++next[n.Msg];
    ++got;
    mailbox.Free();
  }
  for (auto& t : ras) t.join();
  EXPECT_EQ(wakes.load(), static_cast<int>(threads * each));
  TNotification n;
  EXPECT_FALSE(mailbox.Peek(n));
}

}  // namespace
