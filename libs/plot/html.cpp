// One page that works offline: the picture, its style and a little script
// that shows each mark's finding when pointed at and lists the findings,
// each linked to its place on the picture.
#include <string>

#include "markup.h"
#include "plot.h"

namespace plot {
namespace {

using detail::escaped;

constexpr const char *page_style =
    "body{font-family:sans-serif;margin:16px;color:#222;max-width:1280px}"
    "svg{max-width:100%;height:auto;display:block}"
    "#tip{position:fixed;display:none;background:#ffd;border:1px solid #999;padding:4px 8px;max-width:480px;"
    "font-size:13px;pointer-events:none}"
    ".mark{cursor:pointer}.mark.pointed .mark-line{stroke:#000;stroke-dasharray:none}"
    "#findings li{margin:4px 0}"
    "@media print{#tip{display:none!important}body{margin:0}}";

// The marks carry their text in data-tip; the list is made from them.
constexpr const char *page_script = R"(
(function () {
  var tip = document.getElementById('tip');
  var list = document.getElementById('findings');
  var marks = document.querySelectorAll('g.mark');
  marks.forEach(function (m) {
    m.addEventListener('mouseenter', function (e) {
      tip.textContent = m.getAttribute('data-tip');
      tip.style.display = 'block';
      tip.style.left = (e.clientX + 12) + 'px';
      tip.style.top = (e.clientY + 12) + 'px';
      m.classList.add('pointed');
    });
    m.addEventListener('mouseleave', function () {
      tip.style.display = 'none';
      m.classList.remove('pointed');
    });
    var item = document.createElement('li');
    var link = document.createElement('a');
    link.href = '#' + m.id;
    link.className = 'finding';
    link.setAttribute('data-x', m.getAttribute('data-x'));
    link.textContent = m.getAttribute('data-tip');
    link.addEventListener('mouseenter', function () { m.classList.add('pointed'); });
    link.addEventListener('mouseleave', function () { m.classList.remove('pointed'); });
    item.appendChild(link);
    list.appendChild(item);
  });
  if (marks.length === 0) list.insertAdjacentHTML('beforeend', '<li>none</li>');
  document.body.setAttribute('data-marks', String(marks.length));
})();
)";

}  // namespace

std::string html(const document &d) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + escaped(d.title) +
           "</title>\n<style>" + page_style + "</style>\n</head>\n<body>\n<h1>" + escaped(d.title) + "</h1>\n" + svg(d) +
           "<div id=\"tip\"></div>\n<h2>Findings</h2>\n<ol id=\"findings\"></ol>\n<script>" + page_script +
           "</script>\n</body>\n</html>\n";
}

}  // namespace plot
