// A short message floating just above the status line; not interactive.
export function Toast({ message }: { message: string }) {
  return (
    <div
      role="status"
      data-toast
      class="pointer-events-none absolute bottom-full left-1/2 mb-2 -translate-x-1/2 animate-fade-in rounded-full bg-zinc-900 px-4 py-2 text-sm font-medium whitespace-nowrap text-white shadow-lg dark:bg-white dark:text-zinc-900"
    >
      {message}
    </div>
  );
}
