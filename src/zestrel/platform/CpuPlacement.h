// Which CPUs the process's threads run on.
//
// A request passes between the GUI thread and a task thread several times:
// the task starts, its reply arrives, its result message is handled and the
// handler starts the next task, each time waking a sleeping thread. Woken on
// another CPU, a thread costs an interrupt between the CPUs and runs on cold
// caches, several times the CPU time of a switch on one CPU (on a virtual
// machine most of all). So the GUI thread stays on the CPU it starts on, and
// a request task started by the handler of another one's message (a chain:
// the next page, the next lane's request) joins it on the OS thread of the
// task before it; their work is short and mostly waiting. Everything else
// runs on every CPU the process may use: tasks started by themselves (the
// start's requests at once, each with its handshake), threads that are not a
// task's, the block uploads, Qt's global pool (a large picture scaled in
// parts, the installer check), and the programs the client starts.
#pragma once

class CpuPlacement {
 public:
  // On the GUI thread, before it starts other threads: makes the threads of
  // Qt's global pool, which stay on every CPU, then keeps the GUI thread on
  // the CPU it runs on now. Nothing when the process may use one CPU only, or
  // when the placement was made already.
  static void KeepGuiThreadOnItsCpu();
  // Where a thread that runs task loops last put itself.
  struct LoopThreadPlace {
    unsigned generation = ~0u;
    bool beside_gui = false;
  };
  // On such a thread before each loop: onto the GUI thread's CPU when
  // beside_gui and a CPU is kept, else on all CPUs; no system call while
  // nothing changes.
  static void PlaceLoopThread(bool beside_gui, LoopThreadPlace* place);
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
  // The calling thread back on all CPUs and no CPU kept; loop threads go
  // back on all CPUs at their next loop, the global pool's threads expire
  // again (tests).
  static void ResetForTesting();
};
