// A short message floating just above the status line; not interactive. A long one (a copied
// 30-digit amount) wraps inside the column rather than running past the window's edges; one line
// keeps the pill shape.
export function Toast({ message }: { message: string }) {
  return (
    <div
      role="status"
      data-toast
      class="pointer-events-none absolute bottom-full left-1/2 mb-2 w-max max-w-[calc(100%-2rem)] -translate-x-1/2 animate-fade-in rounded-[1.125rem] bg-zinc-900 px-4 py-2 text-center text-sm font-medium text-balance wrap-anywhere text-white shadow-lg dark:bg-white dark:text-zinc-900"
    >
      {message}
    </div>
  );
}
