// Which CPUs the process's threads run on.
//
// A request passes between the GUI thread and a task thread several times:
// the task starts, its reply arrives, its result message is handled and the
// handler starts the next task, each time waking a sleeping thread. Woken on
// another CPU, a thread costs an interrupt between the CPUs and runs on cold
// caches, several times the CPU time of a switch on one CPU (on a virtual
// machine most of all). So the GUI thread stays on the CPU it starts on and
// the task threads join it: their work is short and mostly waiting. Threads
// for heavy work (block uploads, reading a large file through) and programs
// the client starts run on every CPU the process may use.
#pragma once

class CpuPlacement {
 public:
  // On the GUI thread, before it starts other threads: keeps it on the CPU it
  // runs on now. Nothing when the process may use one CPU only, or when the
  // placement was made already.
  static void KeepGuiThreadOnItsCpu();
  // On a thread that runs task loops, before each loop: onto the GUI
  // thread's CPU when the placement changed since *seen (0 at first).
  static void FollowGuiThread(unsigned* seen);
  // On a thread for heavy work: every CPU the process could use when the GUI
  // thread was kept; nothing before.
  static void UseAllCpus();

  // For starting another program from the kept GUI thread: a child process
  // inherits its starter's CPUs, and a browser or an installer should not
  // run on one.
  class AllCpusScope {
   public:
    AllCpusScope();
    ~AllCpusScope();
    AllCpusScope(const AllCpusScope&) = delete;
    AllCpusScope& operator=(const AllCpusScope&) = delete;

   private:
    bool widened_;
  };

  // The CPU the GUI thread is kept on, or -1.
  static int GuiCpu();
  // The calling thread back on all CPUs and no CPU kept; task loop threads
  // go back on all CPUs at their next loop (tests).
  static void ResetForTesting();
};
